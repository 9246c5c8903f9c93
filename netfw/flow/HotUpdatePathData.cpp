/*
 * Loads a channel's hot-update row from the DataManager table or from a table the caller passes,
 * with both overloads sharing Fill. Absent texts become empty strings, so a row can load with an
 * empty path.
 */
#include "netfw/flow/HotUpdatePathData.h"

#include "app/DataManager.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(HotUpdatePathData, DataGenerateBase);

void HotUpdatePathData::LoadData(const std::string& key) {
    std::shared_ptr<DataTable> table = DataManager::GetData(c_tableName);
    Fill(GetRowOrThrow(*table, key), key);
}

void HotUpdatePathData::LoadData(const DataTable& table, const std::string& key) {
    Fill(GetRowOrThrow(table, key), key);
}

void HotUpdatePathData::Fill(const SingleData& row, const std::string& key) {
    m_key = key;
    m_HotupdatePath = row.GetString("HotupdatePath").value_or("");
    m_Description = row.GetString("Description").value_or("");
}
