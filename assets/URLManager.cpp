/*
 * Looks a key up in the address table, which is fetched on first need and tried again while
 * absent.
 */
#include "assets/URLManager.h"

std::optional<std::string> URLManager::GetURL(const std::string& key) {
    if (!s_URLTable && ConfigManager::GetIsExistConfig(c_configName)) s_URLTable = ConfigManager::GetData(c_configName);
    if (!s_URLTable) return std::nullopt;
    auto it = s_URLTable->find(key);
    if (it == s_URLTable->end()) return std::nullopt;
    return it->second.m_content;
}
