/*
 * Encrypts and decrypts packet bodies with RC4 under a 16-byte key derived from an int32 index
 * that fills the first four bytes of the body. Encryption reuses the index stored in the session
 * or picks one, Decryption reads it from the packet, and both get the key from GetPassword. The
 * session's attributes hold the latest index and key together, so a repeated non-zero index skips
 * the derivation. The cipher is one process-wide object, built on first use and only read
 * afterwards.
 */
#include "netlib/MsgEncryption.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <any>
#include <map>
#include <mutex>
#include <stdexcept>

#include "netlib/EndianBitConverter.h"
#include "netlib/FixRandom.h"
#include "netlib/KeyAlphabet.h"
#include "netlib/NetTime.h"
#include "netlib/Session.h"

namespace SimpleNetCore {

namespace {

// RC4 lives in OpenSSL's legacy provider, loaded into a private library
// context so the default context stays as it is; both go at exit.
class Rc4Cipher {
public:
    // The local static is initialised once even if the send and receive threads arrive together.
    // Missing providers do not fail here; they leave m_cipher null, which Apply reports.
    static const Rc4Cipher& Get() {
        static const Rc4Cipher s_cipher;
        return s_cipher;
    }
    // The cipher goes before the providers, and the context they were loaded into goes last.
    ~Rc4Cipher() {
        EVP_CIPHER_free(m_cipher);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        if (m_default) OSSL_PROVIDER_unload(m_default);
        OSSL_LIB_CTX_free(m_ctx);
    }
    Rc4Cipher(const Rc4Cipher&) = delete;
    Rc4Cipher& operator=(const Rc4Cipher&) = delete;

    // Each call owns its cipher context, so concurrent calls share nothing mutable and the
    // keystream restarts from the key. The output is as long as the input.
    std::vector<uint8_t> Apply(std::span<const uint8_t> key, std::span<const uint8_t> data) const {
        if (!m_cipher) throw std::runtime_error("RC4 is not available (OpenSSL legacy provider missing)");
        if (key.empty()) throw std::invalid_argument("RC4 key is empty");
        std::vector<uint8_t> out(data.size());
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        if (!c) throw std::runtime_error("RC4: out of memory");
        int len = 0;
        // The cipher is set first without a key, because the key length has to be in place before
        // the key is installed. The chain stops at the first failure and still reaches the single
        // free below. Empty data skips the update and yields an empty result.
        bool ok = EVP_EncryptInit_ex2(c, m_cipher, nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_key_length(c, int(key.size())) == 1 &&
                  EVP_EncryptInit_ex2(c, nullptr, key.data(), nullptr, nullptr) == 1 &&
                  (data.empty() || EVP_EncryptUpdate(c, out.data(), &len, data.data(), int(data.size())) == 1);
        EVP_CIPHER_CTX_free(c);
        if (!ok) throw std::runtime_error("RC4: cipher operation failed");
        return out;
    }

private:
    Rc4Cipher() {
        m_ctx = OSSL_LIB_CTX_new();
        if (!m_ctx) return;
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        if (m_legacy) m_cipher = EVP_CIPHER_fetch(m_ctx, "RC4", nullptr);
    }
    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
};

}  // namespace

void MsgEncryptionRC4::Init(ByteOrder order) { m_byteOrder = order; }

// Deterministic: the same seed and length give the same key, which lets the receiver rebuild it
// from the index alone. Changing the alphabet, the range or the number of draws would break peers
// that keep the old ones.
std::vector<uint8_t> MsgEncryptionRC4::GetRandomKey(int length, int32_t seed) {
    FixRandom r(seed);
    std::vector<uint8_t> key;
    key.reserve(size_t(length));
    for (int i = 0; i < length; ++i) key.push_back(uint8_t(kKeyAlphabet[size_t(r.Range(0, 60))]));
    return key;
}

std::vector<uint8_t> MsgEncryptionRC4::GetPassword(const std::shared_ptr<Session>& session, int32_t index) {
    return session->WithAttributes([&](std::map<std::string, std::any>& attrs) {
        auto it = attrs.find(Key_Index);
        if (it != attrs.end()) {
            const int32_t* cached = std::any_cast<int32_t>(&it->second);
            auto pw = attrs.find(Key_Password);
            // With 7 cached, a packet with index 7 gets the stored key, while 9 derives a new one
            // and replaces both entries. Index 0 is derived again each time.
            if (cached && *cached != 0 && *cached == index && pw != attrs.end())
                if (const auto* key = std::any_cast<std::vector<uint8_t>>(&pw->second)) return *key;
        }
        std::vector<uint8_t> key = GetRandomKey(KeyLength, index);
        // Encryption reads this same entry, so after decrypting a packet the session sends its
        // next one under that packet's index.
        attrs[Key_Index] = index;
        attrs[Key_Password] = key;
        return key;
    });
}

std::vector<uint8_t> MsgEncryptionRC4::Encryption(const std::shared_ptr<Session>& session,
                                                  std::span<const uint8_t> bytes) {
    // Looking up and choosing happen under one lock, so two senders cannot settle on different
    // first indices.
    int32_t index = session->WithAttributes([&](std::map<std::string, std::any>& attrs) {
        auto it = attrs.find(Key_Index);
        if (it != attrs.end())
            if (const int32_t* v = std::any_cast<int32_t>(&it->second)) return *v;
        FixRandom r(NetTime::NowSecond());
        int32_t chosen = r.Range(1, 999999);
        attrs[Key_Index] = chosen;
        attrs[Key_Password] = GetRandomKey(KeyLength, chosen);
        return chosen;
    });
    // The lock was released in between, so another thread may have stored a different index.
    // GetPassword then derives the key from this index again, and the key still matches the prefix
    // written below.
    std::vector<uint8_t> key = GetPassword(session, index);
    std::vector<uint8_t> cipher = Encrypt(key, bytes);
    std::vector<uint8_t> out(4 + cipher.size());
    FastBitConverter::GetBytes(out.data(), 0, uint32_t(index), 4, m_byteOrder);
    std::copy(cipher.begin(), cipher.end(), out.begin() + 4);
    return out;
}

std::vector<uint8_t> MsgEncryptionRC4::Decryption(const std::shared_ptr<Session>& session,
                                                  std::span<const uint8_t> bytes) {
    // The check must precede the four-byte read. A body of exactly 4 bytes passes and decrypts to
    // an empty result.
    if (bytes.size() < 4) throw std::out_of_range("startIndex");
    int32_t index = int32_t(uint32_t(FastBitConverter::Read(bytes.data(), 0, 4, m_byteOrder)));
    std::vector<uint8_t> key = GetPassword(session, index);
    return Encrypt(key, bytes.subspan(4));
}

// RC4 XORs the data with a keystream, so applying the same key twice restores the input.
std::vector<uint8_t> MsgEncryptionRC4::Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> bytes) {
    return Rc4Cipher::Get().Apply(key, bytes);
}

}  // namespace SimpleNetCore
