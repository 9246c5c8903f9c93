/*
 * Converts by way of a UTF-16 string in both directions, writing no byte order mark or length;
 * text that cannot be converted comes out empty instead of raising an error.
 */
#include "netlib/StringBytesConverter.h"

#include <stdexcept>

#include "app/TextEncoding.h"

namespace SimpleNetManager::Utils {

std::vector<uint8_t> StringBytesConverter::ConvertToBytes(const std::string& str) {
    std::u16string u = TextEncoding::Utf8ToUtf16(str).value_or(std::u16string());
    std::vector<uint8_t> out;
    out.reserve(u.size() * 2);
    for (char16_t c : u) {
        // Low byte first: U+20AC becomes AC 20.
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

std::string StringBytesConverter::ConvertToString(std::span<const uint8_t> bytes) {
    // Checked up front because the loop below reads bytes[i + 1].
    if (bytes.size() % 2) throw std::invalid_argument("an odd number of bytes is no UTF-16 text");
    std::u16string u;
    u.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) u.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return TextEncoding::Utf16ToUtf8(u).value_or(std::string());
}

}  // namespace SimpleNetManager::Utils
