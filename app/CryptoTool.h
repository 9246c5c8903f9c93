#pragma once
// AES-256-CBC with PKCS#7 padding under a key and IV derived from a password
// and a 20-byte salt: PBKDF2-HMAC-SHA1, 1000 iterations, 48 bytes of output
// (the first 32 the key, the next 16 the IV).
//
// Thread: Encrypt and Decrypt may be called from any thread; one lock per
// instance serialises them over the cached cipher contexts.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CryptoTool {
public:
    static constexpr int c_iterations = 1000;
    static constexpr size_t c_saltLength = 20;

    // Throws std::invalid_argument "Invalid salt length. Must be 20".
    CryptoTool(const std::string& password, const std::string& salt);
    ~CryptoTool();
    CryptoTool(const CryptoTool&) = delete;
    CryptoTool& operator=(const CryptoTool&) = delete;

    std::string Encrypt(std::string_view plain);
    // Throws std::runtime_error for a wrong key or a corrupt or truncated block.
    std::string Decrypt(std::string_view cipher);

private:
    struct Ctx;
    std::string Run(bool encrypt, std::string_view input);

    std::mutex cryptLock;
    std::string pw;
    std::string salt;
    unsigned char m_key[32] = {};
    unsigned char m_iv[16] = {};
    std::unique_ptr<Ctx> currentEncryptor;
    std::unique_ptr<Ctx> currentDecryptor;
};
