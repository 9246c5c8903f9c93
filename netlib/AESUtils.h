#pragma once
// AES-256-CBC with PKCS#7 padding over texts, Base64 ciphertext; and random
// keys from the library's key alphabet. Used to wrap the login password and
// by the remote console's settings file: obfuscation, not security (the key
// travels beside the ciphertext). Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/MD5Tool.h"

namespace SimpleNetManager {

// The password digest routines are the framework's (short hex MD5 of the
// text's serialized image).
using ::MD5Tool;

class AESUtils {
public:
    // The built-in 16-character IV text both ends of a login use.
    static constexpr std::string_view kDefaultIV = "MuseumNetLib-IV1";

    // n characters drawn uniformly from the key alphabet with OpenSSL's
    // cryptographic generator, as UTF-8 bytes. Throws when it has no bytes.
    static std::vector<uint8_t> GetRandomKey(int n);
    // Key: the first 32 bytes of Key right-padded with spaces; IV likewise to 16.
    static std::string AESEncrypt(const std::string& data, const std::string& key);
    static std::string AESEncrypt(const std::string& data, const std::string& key, const std::string& vector);
    // Throws std::runtime_error for bad Base64, a wrong key or bad padding.
    static std::string AESDecrypt(const std::string& data, const std::string& key);
    static std::string AESDecrypt(const std::string& data, const std::string& key, const std::string& vector);
};

}  // namespace SimpleNetManager
