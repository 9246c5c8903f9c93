#pragma once
// The game-server frame key. Sixteen zero bytes (scrambling changes nothing)
// until the game-login request has been queued; from then on the shared secret
// agreed with the account server. Both frame directions use the current key.
// It is computed at run time and never stored or logged. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class NetworkHelper {
public:
    static constexpr std::size_t KeyLength = 16;
    using Key = std::array<std::uint8_t, KeyLength>;

    static inline Key SECRET{};

    // XORs bytes[i] with key[(i + keyOffset) mod 16], in place.
    static void Scramble(std::span<std::uint8_t> bytes, const Key& key, std::size_t keyOffset = 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[(i + keyOffset) % KeyLength];
    }
};
