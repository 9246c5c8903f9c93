#pragma once
// 128-bit Diffie-Hellman arithmetic of the account prelogin: keys and the
// shared secret are 16 bytes, little-endian, modulo P = 2^128 - 159 with
// generator 5. Any thread; no shared state.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace DHExchanger {

// Unsigned 128-bit integer in two halves; byte form is 16 bytes
// little-endian, low half first.
struct UInt128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    constexpr UInt128() = default;
    constexpr UInt128(std::uint64_t lo, std::uint64_t hi) : low(lo), high(hi) {}
    // The first 16 bytes of `bytes` (which must hold at least 16).
    explicit UInt128(std::span<const std::uint8_t> bytes);

    std::vector<std::uint8_t> to_bytes() const;
    bool is_zero() const { return low == 0 && high == 0; }
    bool is_odd() const { return (low & 1) != 0; }
    UInt128 lshift() const { return {low << 1, (high << 1) | (low >> 63)}; }
    UInt128 rshift() const { return {(low >> 1) | (high << 63), high >> 1}; }
    // -1, 0 or 1.
    int compare(const UInt128& o) const;
    // Modulo 2^128.
    UInt128 add(const UInt128& o) const;
    UInt128 add_i(std::uint64_t v) const { return add({v, 0}); }
    UInt128 sub(const UInt128& o) const;
    bool operator==(const UInt128&) const = default;
};

class DHExchange {
public:
    static constexpr std::int32_t DH_KEY_LENGTH = 16;

    using UInt128 = DHExchanger::UInt128;

    static constexpr UInt128 P{0xFFFFFFFFFFFFFF61ull, 0xFFFFFFFFFFFFFFFFull};
    static constexpr std::uint64_t INVERT_P = 159;  // 2^128 - P
    static constexpr std::uint64_t G = 5;

    // Fills private_key with 16 secure random bytes and public_key with
    // G^private mod P. Does nothing unless both hold exactly 16 bytes.
    static void generate_key_pair(std::vector<std::uint8_t>& public_key, std::vector<std::uint8_t>& private_key);

    // another_public^my_private mod P; nothing unless both hold exactly 16
    // bytes. A public key of 0, 1, P - 1 or at least P is refused (nothing):
    // it would force the secret to a value anyone can guess.
    static std::optional<std::vector<std::uint8_t>> generate_key_secret(std::span<const std::uint8_t> my_private,
                                                                       std::span<const std::uint8_t> another_public);

    // True for a peer public key the exchange accepts: 2 <= key <= P - 2.
    static bool is_acceptable_public(const UInt128& key);

    // a * b mod P by doubling and adding (a, b below P).
    static UInt128 _mulmodp(UInt128 a, UInt128 b);
    // a^b mod P; a above P is reduced once first.
    static UInt128 _powmodp(UInt128 a, const UInt128& b);
    static UInt128 _powmodp_r(const UInt128& a, const UInt128& b);
};

}  // namespace DHExchanger
