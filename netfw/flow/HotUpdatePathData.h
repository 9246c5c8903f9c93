#pragma once
// A row of the downloaded table "HotUpdatePathData": the row id is a channel
// name, m_HotupdatePath that channel's hot-update base address. Main thread only.

#include <string>

#include "app/DataGenerateBase.h"

class HotUpdatePathData : public DataGenerateBase {
public:
    static constexpr const char* c_tableName = "HotUpdatePathData";

    std::string m_key;
    std::string m_HotupdatePath;
    std::string m_Description;

    void LoadData(const std::string& key) override;
    void LoadData(const DataTable& table, const std::string& key) override;

private:
    void Fill(const SingleData& row, const std::string& key);
};
