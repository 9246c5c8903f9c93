#pragma once
// The account server's side of the prelogin ciphers: 128-bit Diffie-Hellman
// (P = 2^128 - 159, G = 5, keys as 16 bytes little-endian), the HMAC-SHA256
// challenge answer in its hyphenated text form, DES-CBC with key and IV cut
// from the secret, strict Base64, and password hashing for the account table.
// Thread-safe: every function may be called from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/peers/AccountServerTypes.h"

namespace peers::account_crypto {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 16>;

std::string Base64Encode(const std::uint8_t* data, std::size_t size);
std::string Base64Encode(std::string_view text);
std::string Base64Encode(const Key& key);
// Strict: padded to a multiple of 4, alphabet only, "=" only at the end.
std::optional<Bytes> Base64Decode(std::string_view text);

struct KeyPair {
    Key privateKey{};
    Key publicKey{};
};

// A fresh private key in [2, P-2] from the secure random source and G^x mod P.
KeyPair GenerateKeyPair();
// A peer's public key is usable when it lies in [2, P-2]; 0, 1, P-1 and
// anything at or above P give a secret an eavesdropper can guess.
bool IsValidPublicKey(const Key& peerPublic);
// peerPublic^myPrivate mod P.
Key ComputeSecret(const Key& myPrivate, const Key& peerPublic);
// base^exponent mod P; exposed for tests of the arithmetic.
Key PowModP(const Key& base, const Key& exponent);

// HMAC-SHA256 of the 8-byte little-endian challenge keyed with the secret,
// as 32 upper-case hexadecimal pairs joined by "-" (95 characters).
std::string ChallengeAnswer(std::int64_t challenge, const Key& secret);
// Constant-time comparison of two texts.
bool SameText(std::string_view a, std::string_view b);

// DES-CBC, PKCS#7, key = secret[0..8), IV = secret[8..16), Base64 text.
std::string DesEncrypt(std::string_view plain, const Key& secret);
// None on bad Base64, a length that is not whole blocks, or bad padding.
std::optional<std::string> DesDecrypt(std::string_view base64, const Key& secret);

bool IsValidUtf8(std::string_view text);

// Salted PBKDF2-HMAC-SHA256 of a password, for the account table.
struct PasswordHash {
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 32> hash{};
};
PasswordHash HashPassword(std::string_view password);
bool CheckPassword(const PasswordHash& stored, std::string_view password);

// A positive 63-bit random number.
std::int64_t RandomChallenge();
// Hex text of n random bytes (generated guest passwords).
std::string RandomHex(std::size_t bytes);

}  // namespace peers::account_crypto
