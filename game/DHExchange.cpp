/*
 * Does the Diffie-Hellman steps on a two-word integer, without a wider type. Key generation and
 * the shared secret both go through _powmodp, which squares and multiplies with _mulmodp, which in
 * turn only adds, subtracts and shifts. Factors must stay below P, since each reduction takes P
 * off at most once.
 */
#include "game/DHExchange.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace DHExchanger {

using UInt128 = DHExchange::UInt128;

UInt128::UInt128(std::span<const std::uint8_t> bytes) {
    // Starts at the highest byte so that byte 0 ends up lowest.
    for (int i = 7; i >= 0; --i) low = (low << 8) | bytes[i];
    for (int i = 15; i >= 8; --i) high = (high << 8) | bytes[i];
}

std::vector<std::uint8_t> UInt128::to_bytes() const {
    std::vector<std::uint8_t> out(16);
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(low >> (8 * i));
        out[8 + i] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    return out;
}

int UInt128::compare(const UInt128& o) const {
    if (high != o.high) return high < o.high ? -1 : 1;
    if (low != o.low) return low < o.low ? -1 : 1;
    return 0;
}

UInt128 UInt128::add(const UInt128& o) const {
    // A sum that wrapped is smaller than its operand: 2^64 - 1 plus 1 gives 0, so 1 carries into
    // high.
    const std::uint64_t lo = low + o.low;
    return {lo, high + o.high + (lo < low ? 1 : 0)};
}

UInt128 UInt128::sub(const UInt128& o) const {
    return {low - o.low, high - o.high - (low < o.low ? 1 : 0)};
}

UInt128 DHExchange::_mulmodp(UInt128 a, UInt128 b) {
    UInt128 r;
    while (!b.is_zero()) {
        if (b.is_odd()) {
            const UInt128 t = P.sub(a);
            // Testing r against P - a avoids forming r + a, which could pass 2^128.
            r = r.compare(t) >= 0 ? r.sub(t) : r.add(a);
        }
        // When 2a reaches P, the shift and the added 159 wrap to 2a - P: a = 2^127 shifts to 0 and
        // becomes 159.
        a = a.compare(P.sub(a)) >= 0 ? a.lshift().add_i(INVERT_P) : a.lshift();
        b = b.rshift();
    }
    return r;
}

UInt128 DHExchange::_powmodp(UInt128 a, const UInt128& b) {
    if (a.compare(P) > 0) a = a.sub(P);
    return _powmodp_r(a, b);
}

UInt128 DHExchange::_powmodp_r(const UInt128& a, const UInt128& b) {
    if (b.is_zero()) return {1, 0};
    if (b == UInt128{1, 0}) return a;
    // Halves the exponent, so at most 128 calls nest; for b = 5 the results are a, a^2, then a^4
    // times a.
    UInt128 t = _powmodp_r(a, b.rshift());
    t = _mulmodp(t, t);
    if (b.is_odd()) t = _mulmodp(t, a);
    return t;
}

bool DHExchange::is_acceptable_public(const UInt128& key) {
    return key.compare({2, 0}) >= 0 && key.compare(P.sub({2, 0})) <= 0;
}

void DHExchange::generate_key_pair(std::vector<std::uint8_t>& public_key, std::vector<std::uint8_t>& private_key) {
    if (public_key.size() != DH_KEY_LENGTH || private_key.size() != DH_KEY_LENGTH) return;
    if (RAND_bytes(private_key.data(), DH_KEY_LENGTH) != 1)
        throw std::runtime_error("no secure random bytes for the key pair");
    public_key = _powmodp(UInt128{G, 0}, UInt128(private_key)).to_bytes();
}

std::optional<std::vector<std::uint8_t>> DHExchange::generate_key_secret(std::span<const std::uint8_t> my_private,
                                                                        std::span<const std::uint8_t> another_public) {
    if (my_private.size() != DH_KEY_LENGTH || another_public.size() != DH_KEY_LENGTH) return std::nullopt;
    const UInt128 peer(another_public);
    if (!is_acceptable_public(peer)) return std::nullopt;
    return _powmodp(peer, UInt128(my_private)).to_bytes();
}

}  // namespace DHExchanger
