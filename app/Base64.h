#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding). Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // Nothing when the text is not padded Base64 (whitespace is not allowed).
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};
