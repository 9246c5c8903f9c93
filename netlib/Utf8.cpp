/*
 * Walks UTF-8 text one sequence at a time, each public method stepping by the length SeqLen finds.
 * Where that is 0 they advance a single byte, so a bad byte counts as one character and the loops
 * still end.
 */
#include "netlib/Utf8.h"

namespace SimpleNetCore {

namespace {
// Length of the valid sequence at i, or 0 when invalid.
size_t SeqLen(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80) return 1;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they are refused.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    // A sequence cut off by the end is invalid: the lone bytes E2 82 count as two characters.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}
}  // namespace

std::string_view Utf8::Prefix(std::string_view text, int maxChars) {
    size_t i = 0;
    for (int n = 0; n < maxChars && i < text.size(); ++n) {
        size_t len = SeqLen(text, i);
        i += len ? len : 1;
    }
    return text.substr(0, i);
}

size_t Utf8::CharCount(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) {
        size_t len = SeqLen(text, i);
        i += len ? len : 1;
    }
    return n;
}

std::string Utf8::Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = SeqLen(text, i);
        if (len) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

}  // namespace SimpleNetCore
