#pragma once
// Body encryption of the data plugin: RC4 under a key derived from an index
// that travels in clear before the ciphertext. Obfuscation, not security.
//
// Encryption runs on the send thread and Decryption on the receive thread;
// the per-session state lives in the session's attributes ("rc4_Index",
// "rc4_Password"), read and stored under the session's lock. The layer itself
// is immutable after Init.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "netlib/ByteOrder.h"

namespace SimpleNetCore {

class Session;
class EndianBitConverter;

class MsgEncryptionBase {
public:
    explicit MsgEncryptionBase(int32_t securityLevel) : m_securityLevel(securityLevel) {}
    virtual ~MsgEncryptionBase() = default;
    int32_t SecurityLevel() const { return m_securityLevel; }
    virtual void Init(ByteOrder) {}
    virtual std::vector<uint8_t> Encryption(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes) = 0;
    virtual std::vector<uint8_t> Decryption(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes) = 0;
    virtual void Release() {}

private:
    int32_t m_securityLevel;
};

class MsgEncryptionRC4 : public MsgEncryptionBase {
public:
    static constexpr const char* Key_Index = "rc4_Index";
    static constexpr const char* Key_Password = "rc4_Password";
    static constexpr int KeyLength = 16;

    explicit MsgEncryptionRC4(int32_t securityLevel = 0) : MsgEncryptionBase(securityLevel) {}

    void Init(ByteOrder order) override;
    // int32 index in the endpoint's order, then the RC4 ciphertext.
    std::vector<uint8_t> Encryption(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes) override;
    // Throws std::out_of_range for a body shorter than 4 bytes.
    std::vector<uint8_t> Decryption(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes) override;

    // The key of `index`, cached in the session while consecutive packets carry it.
    std::vector<uint8_t> GetPassword(const std::shared_ptr<Session>& session, int32_t index);
    static std::vector<uint8_t> GetRandomKey(int length, int32_t seed);
    // RC4 (no keystream bytes dropped, a fresh keystream per call); Decrypt is Encrypt.
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> key, std::span<const uint8_t> bytes);
    static std::vector<uint8_t> Decrypt(std::span<const uint8_t> key, std::span<const uint8_t> bytes) {
        return Encrypt(key, bytes);
    }

private:
    ByteOrder m_byteOrder = ByteOrder::BIG_ENDIAN_ORDER;
};

}  // namespace SimpleNetCore
