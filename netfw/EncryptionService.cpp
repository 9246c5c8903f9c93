/*
 * Keeps the process-wide encryption settings and applies them to message texts. Encrypt wraps a
 * text under a one-time DES key that travels RSA-encrypted beside it; Decrypt is not its inverse,
 * but checks a signature and returns the signed text. Only IsSecret loads the configuration by
 * itself: RequireSigned and PublicKey return what is stored so far, so Init or IsSecret has to run
 * before them.
 */
#include "netfw/EncryptionService.h"

#include <openssl/rand.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/ConfigManager.h"
#include "engine/Log.h"
#include "netfw/DESservice.h"
#include "netfw/RSAService.h"

void EncryptionService::Init() {
    std::lock_guard<std::mutex> lock(s_lock);
    if (isInit) return;
    // Set before the read, so a failed read is logged once and not repeated. Other threads calling
    // Init wait at the lock until the settings are in place.
    isInit = true;
    bool secret = false;
    try {
        if (ConfigManager::GetIsExistConfig(c_EncryptionConfig)) {
            auto data = ConfigManager::GetData(c_EncryptionConfig);
            // A missing required entry throws here and leaves encryption off; the entries after it
            // are then not read.
            secret = data->at(c_isSecretKey).GetBool();
            publickey = data->at(c_publickey).m_content;
            if (auto it = data->find(c_requireSignKey); it != data->end()) s_requireSigned = it->second.GetBool();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("EncryptionConfig: ") + e.what());
        secret = false;
    }
    isSecret = secret;
}

bool EncryptionService::IsSecret() {
    Init();
    return isSecret;
}

// Takes effect only when set after Init, which overwrites the switch with the configured value or
// false.
void EncryptionService::IsSecret(bool value) { isSecret = value; }

bool EncryptionService::RequireSigned() { return s_requireSigned; }

void EncryptionService::RequireSigned(bool value) { s_requireSigned = value; }

std::string EncryptionService::PublicKey() {
    // Returns a copy under the lock, because another thread may replace the text. The mutex is not
    // recursive, so code that already holds it must not call this.
    std::lock_guard<std::mutex> lock(s_lock);
    return publickey;
}

void EncryptionService::SetPublicKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(s_lock);
    publickey = key;
}

void EncryptionService::ResetForTests() {
    std::lock_guard<std::mutex> lock(s_lock);
    isInit = false;
    isSecret = false;
    s_requireSigned = false;
    publickey.clear();
}

std::string EncryptionService::Encrypt(const std::string& msg) {
    // A key in [10000000, 99999999).
    uint32_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) throw std::runtime_error("No random key");
    // The remainder is at most 89999998, so the text has exactly eight digits, the length DES
    // needs: r = 89999999 gives "10000000".
    std::string key = std::to_string(10000000u + r % 89999999u);
    std::string data = DESservice::Encode(msg, key);
    // The marker cannot be mistaken for ciphertext, as x is not a hexadecimal digit.
    if (data == "xxxx") throw std::runtime_error("DES encryption failed");
    std::string securityKey = RSAService::encriptByPublicKey(key, PublicKey());
    if (securityKey.empty()) throw std::runtime_error("RSA encryption failed");
    // The ordered type writes the key before the data; the plain one would sort the names the
    // other way round.
    nlohmann::ordered_json env;
    env["securityKey"] = securityKey;
    env["securityData"] = data;
    return env.dump();
}

std::string EncryptionService::Decrypt(const std::string& msg) {
    auto j = nlohmann::json::parse(msg);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    if (!j.contains("sign")) {
        if (RequireSigned()) throw std::runtime_error("签名验证失败 unsigned text of " + std::to_string(msg.size()) + " bytes");
        // An unsigned object is returned whole, while a signed one yields only its "msg".
        return msg;
    }
    if (j.contains("msg") && !j["msg"].is_string()) throw std::runtime_error("\"msg\" of a signed text is not a text");
    // A missing "msg" is verified as the empty text, and a "sign" that is not a text as the empty
    // signature.
    std::string data = j.contains("msg") ? j["msg"].get<std::string>() : std::string();
    std::string signature = j["sign"].is_string() ? j["sign"].get<std::string>() : std::string();
    if (RSAService::VerifySignedHash(data, signature, PublicKey())) return data;
    // The text itself stays out of the log.
    throw std::runtime_error("签名验证失败 " + std::to_string(msg.size()) + " bytes");
}
