#pragma once
// The console's settings: the built-in text resource
// "EngineRemoteConsoleSettingData", the Base64 of AES (AESUtils) over the
// record's JSON, with the key text that the built-in resource
// "EngineRemoteConsoleSettingKey" holds as Base64. No credential or key is
// built in: tools/console_settings writes both resources. Main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace RemoteConsole {

class ConsoleSettingData {
public:
    static constexpr const char* FileName = "EngineRemoteConsoleSettingData";
    static constexpr const char* KeyFileName = "EngineRemoteConsoleSettingKey";
    static constexpr const char* SavePathDir = "Assets/EngineRemoteConsole/Resources/";

    int32_t netPort = 9123;     // TCP port of the server and UDP port of discovery
    std::string loginKey;       // the key a client presents
    std::string loginPassword;  // the password digest a client presents (after unwrapping)
    // The address the server and the discovery responder bind to. Members
    // missing from older settings keep these defaults.
    std::string bindAddress = "127.0.0.1";

    // The settings, loaded once and cached; null when they cannot be used
    // (no key, undecryptable or unmappable text), with the reason logged as
    // an error and kept in LoadError(). No resource at all gives the defaults
    // without credentials, which accept no login.
    static std::shared_ptr<ConsoleSettingData> GetCofig();
    static const std::string& LoadError() { return s_loadError; }
    static void ResetCache();

    // The key text of the key resource (Base64-decoded); "" when there is none.
    static std::string KeyText();
    // The settings text for `data` with `keyText`.
    static std::string EncryptSettings(const ConsoleSettingData& data, const std::string& keyText);
    // Writes the encrypted settings to SavePathDir + FileName + ".txt".
    static bool SaveConfig(const ConsoleSettingData& data, const std::string& keyText);
    // A new random key text (128 letters of the key alphabet; its Base64 has 172 characters).
    static std::string NewKeyText();
    // Writes the settings resource and, unless `keyText` is the one already
    // stored there, the key resource into `folder` (each file atomically).
    // The password is stored as the digest a login compares.
    static bool WriteResources(const std::string& folder, const ConsoleSettingData& data,
                               const std::string& plainPassword, const std::string& keyText);
    static bool CreateTextFile(const std::string& path, const std::string& text);
    // The whole file written through a temporary file and a rename; logs
    // "File written: " + path, or the error "File written fail: " + path +
    // "  ---:" + the reason and gives false.
    static bool CreateFile(const std::string& path, std::span<const uint8_t> bytes);

private:
    static inline std::shared_ptr<ConsoleSettingData> configData;
    static inline bool s_loaded = false;
    static inline std::string s_loadError;
};

}  // namespace RemoteConsole
