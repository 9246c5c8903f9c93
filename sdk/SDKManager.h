#pragma once
// The static facade through which the game reaches platform services.
// Main thread only.
//
// For now only start-up and channel properties. The service scheme lives in
// the keyed JSON configuration "SDKConfig_Android", which the configuration
// manager will provide; until then start-up finds no scheme and every list
// stays empty.

#include <string>

class SDKManager {
public:
    static constexpr const char* c_ConfigName = "SDKConfig_Android";
    static constexpr const char* c_KeyName = "SDKInfo";

    // Start-up has run (set before the work, so a failed start-up is not repeated).
    static inline bool isInit = false;

    // Runs once; later calls do nothing. Failures are logged, never thrown.
    static void Init();

    // The channel property `key`; `defaultValue` while neither a local
    // override nor the native layer exists.
    static std::string GetProperties(const std::string& key, const std::string& defaultValue);

    // Back to the state before start-up (tests).
    static void ResetForTests() { isInit = false; }

private:
    // Whether the configuration c_ConfigName exists.
    static bool HasSchemeConfig();
};
