/*
 * Encrypts texts to Base64 and back with AES-256-CBC, and draws random keys from a fixed alphabet.
 * The overloads without a vector use the built-in one in both directions, so their results fit
 * together. Both directions share Cipher, which brings key and vector to a fixed size and reports
 * failures as exceptions.
 */
#include "netlib/AESUtils.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "app/Base64.h"
#include "netlib/KeyAlphabet.h"
#include "netlib/Utf8.h"

namespace SimpleNetManager {

namespace {

// Gives exactly size bytes, since OpenSSL reads 32 for the key and 16 for the vector whatever the
// text's length. Spaces are added by character count and the result is then cut by bytes: ten
// 3-byte characters for size 32 get 22 spaces, 52 bytes in all, and the cut keeps the 30 text
// bytes and 2 spaces.
std::vector<uint8_t> Padded(const std::string& text, size_t size) {
    std::string s = text;
    size_t chars = SimpleNetCore::Utf8::CharCount(s);
    if (chars < size) s.append(size - chars, ' ');
    std::vector<uint8_t> out(s.begin(), s.end());
    out.resize(size, ' ');
    return out;
}

std::string DefaultVector() { return SimpleNetCore::Utf8::Sanitize(AESUtils::kDefaultIV); }

std::vector<uint8_t> Cipher(bool encrypt, std::span<const uint8_t> input, const std::string& key,
                            const std::string& vector) {
    std::vector<uint8_t> k = Padded(key, 32), iv = Padded(vector, 16);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c) throw std::runtime_error("AES: out of memory");
    // Padding adds 1 to 16 bytes, so 16 bytes of input encrypt to 32 and an empty input to 16. The
    // spare 32 bytes cover this and the extra block OpenSSL may ask for when decrypting.
    std::vector<uint8_t> out(input.size() + 32);
    int len1 = 0, len2 = 0;
    bool ok = EVP_CipherInit_ex(c, EVP_aes_256_cbc(), nullptr, k.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(c, out.data(), &len1, input.data(), int(input.size())) == 1 &&
              EVP_CipherFinal_ex(c, out.data() + len1, &len2) == 1;
    // Freed before the check so that the throw does not leak the context.
    EVP_CIPHER_CTX_free(c);
    if (!ok) throw std::runtime_error(encrypt ? "AES: encryption failed" : "AES: bad key or padding");
    out.resize(size_t(len1 + len2));
    return out;
}

}  // namespace

std::vector<uint8_t> AESUtils::GetRandomKey(int n) {
    const size_t letters = SimpleNetCore::kKeyAlphabet.size();
    // Bytes at or above the largest multiple of the alphabet size are redrawn,
    // so every letter is equally likely.
    const unsigned limit = unsigned(256 / letters * letters);
    std::vector<uint8_t> out;
    // A negative n would turn into a huge size here; with the clamp, zero and negative counts
    // return an empty key.
    out.reserve(size_t(std::max(n, 0)));
    uint8_t pool[64];
    // Redrawn bytes yield no letter, so a pool of 64 may give fewer than 64 and the loop fetches
    // another until n is reached.
    while (int(out.size()) < n) {
        if (RAND_bytes(pool, sizeof pool) != 1) throw std::runtime_error("AES: no random bytes for a key");
        for (uint8_t b : pool) {
            if (int(out.size()) == n) break;
            if (b < limit) out.push_back(uint8_t(SimpleNetCore::kKeyAlphabet[b % letters]));
        }
    }
    return out;
}

std::string AESUtils::AESEncrypt(const std::string& data, const std::string& key) {
    return AESEncrypt(data, key, DefaultVector());
}

std::string AESUtils::AESEncrypt(const std::string& data, const std::string& key, const std::string& vector) {
    auto bytes = Cipher(true, {reinterpret_cast<const uint8_t*>(data.data()), data.size()}, key, vector);
    return Base64::Encode(bytes);
}

std::string AESUtils::AESDecrypt(const std::string& data, const std::string& key) {
    return AESDecrypt(data, key, DefaultVector());
}

std::string AESUtils::AESDecrypt(const std::string& data, const std::string& key, const std::string& vector) {
    auto raw = Base64::Decode(data);
    // Turned into the exception type Cipher throws, so callers handle bad Base64 and a failed
    // decryption in the same way.
    if (!raw) throw std::runtime_error("AES: the ciphertext is not Base64");
    auto plain = Cipher(false, *raw, key, vector);
    return SimpleNetCore::Utf8::Sanitize({reinterpret_cast<const char*>(plain.data()), plain.size()});
}

}  // namespace SimpleNetManager
