#pragma once
// Small UTF-8 helpers for the length-limited strings of the binary writer.
// Any thread.

#include <string>
#include <string_view>

namespace SimpleNetCore {

class Utf8 {
public:
    // The first `maxChars` characters (code points) of the text.
    static std::string_view Prefix(std::string_view text, int maxChars);
    // Number of characters (code points) of the text.
    static size_t CharCount(std::string_view text);
    // The text with invalid sequences replaced by U+FFFD.
    static std::string Sanitize(std::string_view text);
};

}  // namespace SimpleNetCore
