/*
 * Loads the console settings from two text resources and writes them back. GetCofig reads the
 * settings text, decrypts it with the decoded key text and maps the JSON to a record. The outcome
 * stays in static members until ResetCache, whether it was a record, the defaults or a failure.
 * Writing runs the other way, from record to JSON to encrypted text, and ends in CreateFile, which
 * puts the finished file in place by a rename. The cache has no lock, so loading and resetting
 * belong on one thread.
 */
#include "console/remote/ConsoleSettingData.h"

#include <openssl/rand.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/Base64.h"
#include "app/ResourceIOTool.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netlib/AESUtils.h"
#include "netlib/KeyAlphabet.h"
#include "netlib/LoginMessages.h"
#include "netlib/ReflectJsonUtils.h"

MUSEUM_REGISTER_TYPE(RemoteConsole::ConsoleSettingData, void);
MUSEUM_REGISTER_FIELDS(RemoteConsole::ConsoleSettingData, netPort, loginKey, loginPassword, bindAddress);

namespace RemoteConsole {

namespace fs = std::filesystem;
using SimpleNetManager::AESUtils;
using SimpleNetManager::ReflectJsonUtils;

namespace {

// Only the end is trimmed, since a text file often closes with a line break: "abc \r\n" gives
// "abc", while leading blanks stay.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// A missing key and a text that is not Base64 both give "", so GetCofig reports the two cases with
// the same message.
std::string ConsoleSettingData::KeyText() {
    const std::string base64 = trimmed(ResourceIOTool::ReadStringByResource(KeyFileName));
    if (base64.empty()) return {};
    const auto bytes = Base64::Decode(base64);
    if (!bytes) return {};
    return std::string(bytes->begin(), bytes->end());
}

// Callers that still hold the earlier record keep it alive through their shared_ptr; only the next
// GetCofig reads the resources again.
void ConsoleSettingData::ResetCache() {
    configData.reset();
    s_loaded = false;
    s_loadError.clear();
}

std::shared_ptr<ConsoleSettingData> ConsoleSettingData::GetCofig() {
    if (s_loaded) return configData;
    // Set before the work starts, so a failed load is remembered too: later calls return null at
    // once and the error is logged a single time.
    s_loaded = true;
    const std::string text = trimmed(ResourceIOTool::ReadStringByResource(FileName));
    // A resource holding nothing but blanks and line breaks also ends here, and LoadError() stays
    // empty because this is no failure.
    if (text.empty()) {
        configData = std::make_shared<ConsoleSettingData>();
        return configData;
    }
    const std::string key = KeyText();
    if (key.empty()) {
        s_loadError = std::string("console settings: no key resource ") + KeyFileName;
    } else {
        std::string json;
        try {
            json = AESUtils::AESDecrypt(text, key);
        } catch (const std::exception& e) {
            s_loadError = std::string("console settings cannot be decrypted: ") + e.what();
        }
        // The error text doubles as the failure flag: after a failed decryption json is empty and
        // must not be mapped.
        if (s_loadError.empty()) {
            configData = ReflectJsonUtils::FromJson<ConsoleSettingData>(json);
            if (!configData) s_loadError = "console settings cannot be read";
        }
    }
    if (!s_loadError.empty()) {
        configData.reset();
        engine::Debug::LogError(s_loadError);
    }
    return configData;
}

std::string ConsoleSettingData::EncryptSettings(const ConsoleSettingData& data, const std::string& keyText) {
    return AESUtils::AESEncrypt(ReflectJsonUtils::ToJson(data), keyText);
}

// The record is stored as given, so loginPassword must already be the digest; WriteResources is
// the method that makes one from a plain password.
bool ConsoleSettingData::SaveConfig(const ConsoleSettingData& data, const std::string& keyText) {
    return CreateTextFile(std::string(SavePathDir) + FileName + ".txt", EncryptSettings(data, keyText));
}

std::string ConsoleSettingData::NewKeyText() {
    unsigned char raw[128];
    // RAND_bytes returns 1 on success. Any other result throws, because the buffer would then hold
    // no usable random data.
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for a key");
    std::string key;
    for (unsigned char c : raw) key += SimpleNetCore::kKeyAlphabet[c % SimpleNetCore::kKeyAlphabet.size()];
    return key;
}

bool ConsoleSettingData::WriteResources(const std::string& folder, const ConsoleSettingData& data,
                                        const std::string& plainPassword, const std::string& keyText) {
    // Works on a copy, so the caller's record is unchanged, and whatever loginPassword it carried
    // is replaced by the digest of plainPassword.
    ConsoleSettingData stored = data;
    stored.loginPassword = SimpleNetManager::PasswordWrap::Digest(plainPassword);
    const std::string keyBase64 =
        Base64::Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size()));
    // The key goes first, and && skips the settings file when the key could not be written.
    return CreateTextFile(folder + "/" + KeyFileName + ".txt", keyBase64) &&
           CreateTextFile(folder + "/" + FileName + ".txt", EncryptSettings(stored, keyText));
}

bool ConsoleSettingData::CreateTextFile(const std::string& path, const std::string& text) {
    return CreateFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool ConsoleSettingData::CreateFile(const std::string& path, std::span<const uint8_t> bytes) {
    if (path.empty()) return false;
    // The temporary file lies in the target's own folder, which keeps the rename within one file
    // system. Until that rename an existing file keeps its old content.
    const std::string temp = path + ".tmp";
    try {
        const fs::path folder = fs::path(path).parent_path();
        if (!folder.empty()) fs::create_directories(folder);
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error("cannot open " + temp);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Flushing brings a late write error, such as a full disk, to the check below; the end
            // of the block then closes the file before it is renamed.
            out.flush();
            if (!out) throw std::runtime_error("cannot write " + temp);
        }
        fs::rename(temp, path);
    } catch (const std::exception& e) {
        std::error_code ec;
        // The error_code overload does not throw, so a temporary file that was never created
        // cannot hide the first error.
        fs::remove(temp, ec);
        engine::Debug::LogError("File written fail: " + path + "  ---:" + e.what());
        return false;
    }
    engine::Debug::Log("File written: " + path);
    return true;
}

}  // namespace RemoteConsole
