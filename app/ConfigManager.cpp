/*
 * Loads JSON texts through the resource provider and shares them as read-only maps. Each cached
 * entry stands for one reference taken by LoadText, which CleanCache gives back. A map that a
 * caller still holds stays valid after that.
 */
#include "app/ConfigManager.h"

#include <stdexcept>

#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "engine/ScopeGuard.h"

bool ConfigManager::GetIsExistConfig(const std::string& ConfigName) {
    return CallUpward(&IResourceProvider::GetIsExitRes, ConfigName);
}

std::shared_ptr<const ConfigData> ConfigManager::GetData(const std::string& ConfigName) {
    if (auto it = s_configCache.find(ConfigName); it != s_configCache.end()) return it->second;

    std::optional<std::string> text = CallUpward(&IResourceProvider::LoadText, ConfigName);
    if (!text || text->empty()) throw std::runtime_error("ConfigManager GetData not find " + ConfigName);
    // Nothing is cached on a throw, so the reference taken by the load goes back then.
    engine::ScopeGuard giveBack([&ConfigName] { CallUpward(&IResourceProvider::DestoryAssetsCounter, ConfigName, 1); });
    auto config = std::make_shared<const ConfigData>(JsonTool::Json2Dictionary<SingleField>(*text));
    s_configCache[ConfigName] = config;
    // Dismissed only once the entry is stored, since the parse and the map insertion can both
    // throw.
    giveBack.Dismiss();
    return config;
}

SingleField ConfigManager::GetData(const std::string& ConfigName, const std::string& key) {
    std::shared_ptr<const ConfigData> config = GetData(ConfigName);
    auto it = config->find(key);
    if (it == config->end())
        throw std::out_of_range("the key ->" + key + "<- is not in the configuration ->" + ConfigName + "<-");
    return it->second;
}

void ConfigManager::CleanCache() {
    // Moving the entries out first means the loop walks a local map, so a GetData reached from the
    // provider could not disturb it.
    auto cache = std::move(s_configCache);
    s_configCache.clear();
    for (const auto& entry : cache) CallUpward(&IResourceProvider::DestoryAssetsCounter, entry.first, 1);
}
