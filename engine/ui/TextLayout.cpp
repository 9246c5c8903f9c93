/*
 * Places each character of a text component and produces the vertices for it, with helpers to
 * convert between UTF-8 and code points. Populate takes the plain text and the broken lines from
 * the component, then matches the lines back to positions in the plain text, because breaking
 * drops line feeds and spaces. From those positions it fills the line, character and vertex lists,
 * replacing the earlier contents.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Splits bytes just as the decoder in Text.cpp does. The two must stay in step, or character
// counts here would not match the widths and breaks measured there.
std::u32string ToCodePoints(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + size_t(len) > s.size()) len = 1;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        i += size_t(len);
        out += c;
    }
    return out;
}

// The size of the code point picks one to four bytes: 0x4e2d becomes E4 B8 AD. Malformed input
// does not come back byte for byte, as a lone E9 byte returns as C3 A9.
std::string FromCodePoints(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

void TextGenerator::Populate(const Text& text) {
    m_lines.clear();
    m_characters.clear();
    m_verts.clear();
    const std::string plain = text.plainText();
    const std::u32string chars = ToCodePoints(plain);
    const std::vector<std::string> laid = text.lines();
    Rect rect{0, 0, 0, 0};
    if (auto* rt = dynamic_cast<RectTransform*>(text.transform())) rect = rt->rect();
    const float lineHeight = text.lineHeight();
    const int anchor = static_cast<int>(text.alignment());
    // Relies on the enum's order of three columns per row: MiddleRight is 5, so 5 % 3 = 2 is right
    // and 5 / 3 = 1 is middle.
    const int horizontal = anchor % 3, vertical = anchor / 3;
    const float total = lineHeight * float(laid.size());
    // Y grows upwards. For a rectangle from 0 to 100 and two lines of 14, the top is 100, 64 or 28
    // for upper, middle and lower.
    const float top = vertical == 0   ? rect.y + rect.height
                      : vertical == 1 ? rect.y + rect.height / 2 + total / 2
                                      : rect.y + total;

    // Where each laid-out line starts in the shown text: a line ends at a
    // line feed (which it keeps) or at a wrap (whose spaces it keeps).
    std::vector<size_t> starts;
    size_t pos = 0;
    for (size_t i = 0; i < laid.size(); ++i) {
        if (i > 0) {
            // Exactly one line feed is skipped per line, since an empty paragraph is a laid-out
            // line of its own.
            if (pos < chars.size() && chars[pos] == U'\n')
                ++pos;
            else
                while (pos < chars.size() && chars[pos] == U' ') ++pos;
        }
        starts.push_back(std::min(pos, chars.size()));
        pos += ToCodePoints(laid[i]).size();
    }

    // One entry per shown character, so an index into the plain text is also an index here.
    m_characters.resize(chars.size());
    for (size_t i = 0; i < laid.size(); ++i) {
        UILineInfo info;
        info.startCharIdx = static_cast<int>(starts[i]);
        info.height = lineHeight;
        info.topY = top - lineHeight * float(i);
        m_lines.push_back(info);
        // Running up to the next line's start gives dropped spaces and the line feed a position
        // too.
        const size_t end = i + 1 < laid.size() ? starts[i + 1] : chars.size();
        // Measured without the spaces trimmed at a wrap, so they do not shift centred or
        // right-aligned text.
        const float width = TextMetrics::LineWidth(laid[i], text.fontSize());
        float x = horizontal == 0   ? rect.x
                  : horizontal == 1 ? rect.x + rect.width / 2 - width / 2
                                    : rect.x + rect.width - width;
        for (size_t k = starts[i]; k < end && k < chars.size(); ++k) {
            const float advance = chars[k] == U'\n' ? 0.0f : TextMetrics::Advance(chars[k], text.fontSize());
            m_characters[k].cursorPos = {x, info.topY};
            m_characters[k].charWidth = advance;
            x += advance;
        }
    }
    // Two triangles per character, clockwise from the top left. Spaces and line feeds get their
    // six vertices as well, so character k starts at vertex 6 * k.
    for (const UICharInfo& c : m_characters) {
        const float x0 = c.cursorPos.x, x1 = c.cursorPos.x + c.charWidth;
        const float y1 = c.cursorPos.y, y0 = c.cursorPos.y - lineHeight;
        const Color color = text.color();
        for (Vector2 p : {Vector2{x0, y1}, Vector2{x1, y1}, Vector2{x1, y0}, Vector2{x1, y0}, Vector2{x0, y0},
                          Vector2{x0, y1}})
            m_verts.push_back(UIVertex{Vector3{p.x, p.y, 0}, color, {}});
    }
}

}  // namespace engine
