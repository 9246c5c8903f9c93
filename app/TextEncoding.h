#pragma once
// Conversions between our UTF-8 text and the UTF-16 units that some formats
// count. Strict: a truncated or invalid UTF-8 sequence (overlong form,
// surrogate, value above U+10FFFF) or an unpaired UTF-16 surrogate answers
// nothing / false. Any thread.

#include <optional>
#include <string>
#include <string_view>

class TextEncoding {
public:
    static bool IsValidUtf8(std::string_view text);
    static std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
    static std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
};
