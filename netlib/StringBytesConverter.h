#pragma once
// Text as UTF-16 code units in little-endian byte pairs, and back. Any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace SimpleNetManager::Utils {

class StringBytesConverter {
public:
    static std::vector<uint8_t> ConvertToBytes(const std::string& str);
    // Throws std::invalid_argument for an odd byte count.
    static std::string ConvertToString(std::span<const uint8_t> bytes);
};

}  // namespace SimpleNetManager::Utils
