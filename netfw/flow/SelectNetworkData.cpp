/*
 * Fills a server row from a table, either the one DataManager holds under the class's table name
 * or one passed in by the caller. Both loaders fetch the row first, so a missing key throws before
 * any field changes.
 */
#include "netfw/flow/SelectNetworkData.h"

#include <exception>

#include "app/DataManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(SelectNetworkData, DataGenerateBase);

void SelectNetworkData::LoadData(const std::string& key) {
    std::shared_ptr<DataTable> table = DataManager::GetData(c_tableName);
    Fill(GetRowOrThrow(*table, key), key);
}

void SelectNetworkData::LoadData(const DataTable& table, const std::string& key) {
    Fill(GetRowOrThrow(table, key), key);
}

void SelectNetworkData::Fill(const SingleData& row, const std::string& key) {
    m_key = key;
    m_serverIP = row.GetString("serverIP").value_or("");
    m_description = row.GetString("description").value_or("");
    m_port = row.GetInt("port");
    m_androidVersion = row.GetStringArray("androidVersion");
    m_iosVersion = row.GetStringArray("iosVersion");
    m_channel = row.GetStringArray("channel");
    // An error in this column alone is logged and leaves the list empty, so the rest of the row
    // stays usable. The clear also drops values of an earlier load.
    try {
        m_standaloneVersion = row.GetStringArray("standaloneVersion");
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("SelectNetworkData standaloneVersion: ") + e.what());
        m_standaloneVersion.clear();
    }
}
