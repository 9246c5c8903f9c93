#pragma once
// Keyed JSON configuration by logical name: the text resource is read once,
// mapped to key -> SingleField (JsonTool's two-layer form) and cached until
// CleanCache. Main thread only; no locks.

#include <map>
#include <memory>
#include <string>

#include "app/JsonTool.h"
#include "app/SingleData.h"
#include "app/SingleField.h"

using ConfigData = JsonDictionary<SingleField>;

class ConfigManager {
public:
    // Folder and extension of configuration files for tools.
    static constexpr const char* c_directoryName = "Config";
    static constexpr const char* c_expandName = "json";

    // Whether the resources manifest knows the name.
    static bool GetIsExistConfig(const std::string& ConfigName);

    // The cached configuration, else the newly loaded one. Raises
    // "ConfigManager GetData not find " + name for a missing or empty text.
    // Text that is not a JSON object gives (and caches) an empty map.
    static std::shared_ptr<const ConfigData> GetData(const std::string& ConfigName);
    // A copy of one member; raises std::out_of_range for a missing key.
    static SingleField GetData(const std::string& ConfigName, const std::string& key);

    // Gives back each cached configuration's text resource once and empties the cache.
    static void CleanCache();

    // Empties the cache without giving anything back (tests).
    static void ResetForTests() { s_configCache.clear(); }

private:
    static inline std::map<std::string, std::shared_ptr<const ConfigData>> s_configCache;
};

// A map from row id to row; nothing uses it.
class ConfigTable : public std::map<std::string, SingleData> {
public:
    ConfigTable() = default;
};
