#pragma once
// The game-server frame key. Sixteen zero bytes (scrambling changes nothing)
// until the game-login request has been queued; from then on the shared secret
// agreed with the account server. Both frame directions use the current key.
// It is computed at run time and never stored or logged. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

class NetworkHelper {
public:
    static constexpr std::size_t KeyLength = 16;
    using Key = std::array<std::uint8_t, KeyLength>;

    static inline Key SECRET{};

    // XORs bytes[i] with key[(i + keyOffset) mod 16], in place.
    static void Scramble(std::span<std::uint8_t> bytes, const Key& key, std::size_t keyOffset = 0) {
        if (keyOffset % KeyLength == 0) {
            ScrambleInto(bytes, bytes.data(), key);
            return;
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[(i + keyOffset) % KeyLength];
    }

    // Writes from[i] ^ key[i mod 16] to to[i]; `to` may be from.data(). One
    // key round (two words) at a time.
    static void ScrambleInto(std::span<const std::uint8_t> from, std::uint8_t* to, const Key& key) {
        static_assert(KeyLength == 16);
        std::uint64_t k0, k1;
        std::memcpy(&k0, key.data(), 8);
        std::memcpy(&k1, key.data() + 8, 8);
        const std::uint8_t* in = from.data();
        const std::size_t size = from.size();
        std::size_t i = 0;
        for (; i + KeyLength <= size; i += KeyLength) {
            std::uint64_t w0, w1;
            std::memcpy(&w0, in + i, 8);
            std::memcpy(&w1, in + i + 8, 8);
            w0 ^= k0;
            w1 ^= k1;
            std::memcpy(to + i, &w0, 8);
            std::memcpy(to + i + 8, &w1, 8);
        }
        for (std::size_t j = 0; i < size; ++i, ++j) to[i] = in[i] ^ key[j];
    }
};
