#pragma once
// A 128-bit content hash with its text form (32 lower-case hex digits).
// Bundles are identified by it in the bundle manifest. Not a cryptographic
// hash: it tells changed content apart, nothing more. Any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Hash128 {
    std::array<uint8_t, 16> bytes{};

    // FNV-1a (128-bit) of the data.
    static Hash128 Compute(std::string_view data);
    // Exactly 32 hex digits (either letter case); any other text gives the
    // invalid all-zero hash, which matches no computed hash.
    static Hash128 Parse(std::string_view text);

    bool isValid() const;
    std::string ToString() const;
    bool operator==(const Hash128&) const = default;
};

}  // namespace engine
