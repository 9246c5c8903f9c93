/*
 * Converts between UTF-8 and UTF-16 by way of single code points, giving up at the first malformed
 * one instead of substituting a character. Validation and the UTF-8 to UTF-16 direction share one
 * decoder, so they accept exactly the same input. The reverse direction joins surrogate pairs
 * itself before writing one to four bytes.
 */
#include "app/TextEncoding.h"

#include <cstdint>

namespace {

// Decodes one code point at `i`, advancing it; false on any malformed form.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& out) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    }
    int len;
    char32_t cp;
    // The smallest value that needs this length; a smaller result is an overlong form. C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // Callers keep i below the size, so the subtraction cannot wrap; this check keeps the loop's
    // reads inside the text.
    if (s.size() - i < static_cast<size_t>(len)) return false;
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out = cp;
    // Moves only on success, so after a failure i still points at the bad sequence's first byte.
    i += len;
    return true;
}

}  // namespace

bool TextEncoding::IsValidUtf8(std::string_view text) {
    size_t i = 0;
    char32_t cp;
    while (i < text.size())
        if (!NextCodePoint(text, i, cp)) return false;
    return true;
}

std::optional<std::u16string> TextEncoding::Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    char32_t cp;
    while (i < text.size()) {
        if (!NextCodePoint(text, i, cp)) return std::nullopt;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // The 20 bits left are split ten and ten: U+1F600 leaves 0xF600, giving 0xD83D and
            // 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

std::optional<std::string> TextEncoding::Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Skips the low surrogate just consumed; otherwise the next turn would refuse it as
            // unpaired.
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
