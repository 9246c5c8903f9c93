#pragma once
// A row of the server table "SelectNetworkData" (downloaded per region, and
// shipped as the fallback): one game server with the client versions and
// channels it serves. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/DataGenerateBase.h"

class SelectNetworkData : public DataGenerateBase {
public:
    static constexpr const char* c_tableName = "SelectNetworkData";

    std::string m_key;
    std::string m_serverIP;
    std::string m_description;
    int32_t m_port = 0;
    std::vector<std::string> m_androidVersion;
    std::vector<std::string> m_iosVersion;
    std::vector<std::string> m_channel;
    std::vector<std::string> m_standaloneVersion;

    void LoadData(const std::string& key) override;
    void LoadData(const DataTable& table, const std::string& key) override;

private:
    void Fill(const SingleData& row, const std::string& key);
};
