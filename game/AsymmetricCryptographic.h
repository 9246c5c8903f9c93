#pragma once
// The key-exchange state of one account prelogin, and the account ciphers:
// the client's key pair, the server's key and challenge, the shared secret
// and the challenge answer; DES-CBC of credentials under the secret (key =
// secret bytes 0-7, IV = bytes 8-15, PKCS#7 padding, Base64 text). The secret
// is never stored, logged or shown. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct HttpMsg;

class AsymmetricCryptographic {
public:
    // Allocates the three 16-byte keys and generates the key pair.
    AsymmetricCryptographic();

    void GenerateKeyPair();

    // Base64 of the client's public key (24 characters).
    std::string ClientPublic() const;

    // ComputeSecret, then EncryptChallenge; false when no secret resulted
    // (the server's key was refused).
    bool Exchange(const HttpMsg& msgResponse);

    // Takes the reply's challenge and Base64 key and computes Secret (none
    // when the key is refused, logged). Throws when the key is not Base64
    // (logged first).
    void ComputeSecret(const HttpMsg& msgResponse);

    // ClientChallenge = HMAC-SHA256 of the 8-byte little-endian Challenge
    // keyed with Secret, as 32 upper-case hex pairs joined by "-". Throws
    // when there is no secret.
    void EncryptChallenge();

    // DES-CBC of the UTF-8 text under `secret` (16 bytes), as Base64. Throws
    // on any error.
    static std::string DESEncrypt(const std::string& encryptString, std::span<const std::uint8_t> secret);
    // The inverse; any error (not Base64, bad padding, short secret) is
    // logged without the text and gives the empty text.
    static std::string DESDecrypt(const std::string& decryptString, std::span<const std::uint8_t> secret);

    static std::string ConvertToBase64(const std::string& data);
    static std::string ConvertToBase64(std::int64_t data);
    // The text of the Base64-decoded bytes. Throws std::runtime_error when
    // `base64` is not Base64.
    static std::string CovertToUTF8FromBase64(const std::string& base64);

    std::vector<std::uint8_t> mClientPrivate;
    std::vector<std::uint8_t> mClientPublic;
    std::vector<std::uint8_t> mServerPublic;
    std::optional<std::vector<std::uint8_t>> Secret;
    std::int64_t Challenge = 0;
    std::string ClientChallenge;
};
