/*
 * Fills a login configuration object from one table row. Both LoadData overloads end in Fill and
 * differ only in whether the table is fetched through DataManager or passed in.
 */
#include "netfw/controllers/LoginConfigData.h"

#include "app/DataManager.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(LoginConfigData, DataGenerateBase);

void LoginConfigData::LoadData(const std::string& key) {
    std::shared_ptr<DataTable> table = DataManager::GetData(c_tableName);
    Fill(GetRowOrThrow(*table, key), key);
}

void LoginConfigData::LoadData(const DataTable& table, const std::string& key) { Fill(GetRowOrThrow(table, key), key); }

// Text columns without a value become empty strings. The key is stored from the argument, not read
// from a column.
void LoginConfigData::Fill(const SingleData& row, const std::string& key) {
    m_key = key;
    m_loginName = row.GetEnum<LoginPlatform>("loginName");
    m_UIIcon = row.GetString("UIIcon").value_or("");
    m_UseItem = row.GetBool("UseItem");
    m_Description = row.GetString("Description").value_or("");
    m_LoginClassName = row.GetString("LoginClassName").value_or("");
    m_SupportPlatform = row.GetStringArray("SupportPlatform");
    m_CustomInfo = row.GetString("CustomInfo").value_or("");
}
