#pragma once
// Service addresses by key from the keyed JSON configuration "URLConfig"
// (kept once found). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/ConfigManager.h"

class URLManager {
public:
    static constexpr const char* c_configName = "URLConfig";
    // The address, or nothing when the configuration or the key is missing.
    static std::optional<std::string> GetURL(const std::string& key);

    static inline std::shared_ptr<const ConfigData> s_URLTable;
    static void ResetForTests() { s_URLTable.reset(); }
};
