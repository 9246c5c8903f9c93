#pragma once
// A row of the downloaded region table "GameServerAreaData": one region with
// its hot-update and server-table addresses, the country codes and
// continents it serves and the host its ping is probed on. Main thread only.

#include <string>
#include <vector>

#include "app/DataGenerateBase.h"

class GameServerAreaData : public DataGenerateBase {
public:
    static constexpr const char* c_tableName = "GameServerAreaData";

    std::string m_key;
    std::string m_Description;
    std::string m_ClientHotUpdateURL;
    std::string m_SelectServerURL;
    std::vector<std::string> m_CountryCode;
    std::string m_SpecialServerHost;
    std::vector<std::string> m_ContinentName;

    void LoadData(const std::string& key) override;
    void LoadData(const DataTable& table, const std::string& key) override;

private:
    void Fill(const SingleData& row, const std::string& key);
};
