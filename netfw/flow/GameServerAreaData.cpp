/*
 * Fills a region row from a table, either the one DataManager holds under c_tableName or one
 * passed in by the caller. The download path uses the second form, through DataTableExtend. Both
 * end in Fill, so the columns are read in one place, and absent texts become empty strings.
 */
#include "netfw/flow/GameServerAreaData.h"

#include <exception>

#include "app/DataManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(GameServerAreaData, DataGenerateBase);

void GameServerAreaData::LoadData(const std::string& key) {
    std::shared_ptr<DataTable> table = DataManager::GetData(c_tableName);
    Fill(GetRowOrThrow(*table, key), key);
}

void GameServerAreaData::LoadData(const DataTable& table, const std::string& key) {
    Fill(GetRowOrThrow(table, key), key);
}

void GameServerAreaData::Fill(const SingleData& row, const std::string& key) {
    m_key = key;
    m_Description = row.GetString("Description").value_or("");
    m_ClientHotUpdateURL = row.GetString("ClientHotUpdateURL").value_or("");
    m_SelectServerURL = row.GetString("SelectServerURL").value_or("");
    m_CountryCode = row.GetStringArray("CountryCode");
    m_SpecialServerHost = row.GetString("SpecialServerHost").value_or("");
    // Only this column may fail without losing the row: the region then serves no continent but
    // can still be chosen by country or ping. An exception from the other columns leaves Fill and
    // ends the parsing in GetTableDatas.
    try {
        m_ContinentName = row.GetStringArray("ContinentName");
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("GameServerAreaData ContinentName: ") + e.what());
        m_ContinentName.clear();
    }
}
