#pragma once
// The encryption switch and envelope of the JSON message layer, read once
// from the configuration "EncryptionConfig" ("isSecret", "publickey", and
// the optional "requireSign"). Outgoing texts become
// {"securityKey": RSA(key), "securityData": DES(text, key)} under a fresh
// 8-digit key from OpenSSL's random source; incoming signed texts
// {"sign", "msg"} are checked against the public key. This is obfuscation
// the server expects, not a secure channel. Any thread.

#include <atomic>
#include <mutex>
#include <string>

class EncryptionService {
public:
    static constexpr const char* c_EncryptionConfig = "EncryptionConfig";
    static constexpr const char* c_isSecretKey = "isSecret";
    static constexpr const char* c_publickey = "publickey";
    static constexpr const char* c_requireSignKey = "requireSign";

    // Reads the settings once per process (safe from several threads).
    static void Init();
    static bool IsSecret();
    static void IsSecret(bool value);
    // When set, an incoming text without "sign" is refused (off by default).
    static bool RequireSigned();
    static void RequireSigned(bool value);
    static std::string PublicKey();
    static void SetPublicKey(const std::string& key);

    // The envelope text; throws std::runtime_error when a cipher failed.
    static std::string Encrypt(const std::string& msg);
    // The message text; throws when it is not a JSON object, when its
    // signature does not verify, or when a signature is required and absent.
    static std::string Decrypt(const std::string& msg);

    // Forgets the settings (tests).
    static void ResetForTests();

private:
    static inline std::mutex s_lock;
    static inline bool isInit = false;
    static inline std::atomic<bool> isSecret{false};
    static inline std::atomic<bool> s_requireSigned{false};
    static inline std::string publickey;
};
