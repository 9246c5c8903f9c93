/*
 * Measures text, breaks it into lines and keeps a vertex mesh of the result. Tags are stripped
 * first, and both measuring and breaking work on the plain text that remains, using fixed widths
 * rather than a real font. Each late update compares the current settings and rectangle with a
 * snapshot from the last build and rebuilds only on a difference. A rebuild fills the text
 * generator, which calls back into the line and metric functions here, then passes the vertices
 * through the mesh effects.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::TextAnchor, {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                                          {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
                                          {"LowerCenter", 7}, {"LowerRight", 8}});
MUSEUM_REGISTER_ENUM(engine::HorizontalWrapMode, {{"Wrap", 0}, {"Overflow", 1}});
MUSEUM_REGISTER_ENUM(engine::VerticalWrapMode, {{"Truncate", 0}, {"Overflow", 1}});
MUSEUM_REGISTER_ENUM(engine::FontStyle, {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
MUSEUM_REGISTER_TYPE(engine::Text, engine::Graphic);
MUSEUM_REGISTER_FIELDS(Text, m_text, m_font, m_fontSize, m_fontStyle, m_lineSpacing, m_supportRichText, m_alignment,
                       m_horizontalOverflow, m_verticalOverflow, m_resizeTextForBestFit);

namespace {

// Decodes one UTF-8 code point at i (a bad byte counts as one character).
char32_t next(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length; a stray continuation byte counts as 1. For
    // E4 B8 AD, 0xe4 >> 4 is 14, so the length is 3 and the bits 0x04, 0x38 and 0x2d join to
    // 0x4e2d.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string is read as a single byte, which keeps the loop
    // below within the string.
    if (i + size_t(len) > s.size()) len = 1;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
    i += size_t(len);
    return c;
}

// Decides both the advance and where a line may break without a space. The bounds are inclusive.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

// The match is exact and case-sensitive, so any other name in angle brackets stays visible as
// text.
bool isTagName(std::string_view name) {
    static const char* const names[] = {"b", "i", "color", "size", "material", "quad"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// At font size 14 a Latin letter takes 7 and a CJK character 14.
float TextMetrics::Advance(char32_t c, int fontSize) { return float(fontSize) * (isWide(c) ? 1.0f : 0.5f); }

std::string TextMetrics::StripTags(std::string_view text, bool richText) {
    if (!richText) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            // Without a closing bracket the '<' is ordinary text.
            if (close != std::string_view::npos) {
                std::string_view inner = text.substr(i + 1, close - i - 1);
                if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
                // Cuts off the value, so "color=#ff0000" is looked up as "color"; with no '=' the
                // whole of inner is the name. Opening and closing tags are not matched up.
                const std::string_view name = inner.substr(0, inner.find('='));
                if (isTagName(name)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one byte is copied before looking again, so a tag right after a loose '<' is still
        // found: "a<<b>" becomes "a<".
        out += text[i++];
    }
    return out;
}

float TextMetrics::LineWidth(std::string_view plain, int fontSize) {
    float w = 0;
    for (size_t i = 0; i < plain.size();) w += Advance(next(plain, i), fontSize);
    return w;
}

// Returns at least one line: empty text gives one empty line, and a trailing "\n" adds an empty
// line at the end.
std::vector<std::string> TextMetrics::BreakLines(std::string_view plain, int fontSize, float width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = plain.find('\n', start);
        const std::string_view para = plain.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (width < 0) {
            lines.emplace_back(para);
        } else {
            // Greedy wrap: remember the last break point that fits.
            size_t lineStart = 0, lastBreak = std::string_view::npos, i = 0;
            float w = 0;
            while (i < para.size()) {
                const size_t at = i;
                const char32_t c = next(para, i);
                const float adv = Advance(c, fontSize);
                // The second test puts at least one character on each line, so the loop advances
                // even when the width is less than one character.
                if (w + adv > width && at > lineStart) {
                    // At font size 10 and width 20, "ab cdef" overflows at 'd'. The last break is
                    // after the space, so "ab" is stored once trimmed, and "cd" moves down with a
                    // width of 10.
                    size_t cut = c == ' ' || lastBreak == std::string_view::npos ? at : lastBreak;
                    std::string_view line = para.substr(lineStart, cut - lineStart);
                    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
                    lines.emplace_back(line);
                    lineStart = cut;
                    while (lineStart < para.size() && para[lineStart] == ' ') ++lineStart;
                    // Skipping spaces can pass the read position, which must not stay behind the
                    // start of the line.
                    if (lineStart > i) i = lineStart;
                    // Re-measure what moved to the new line.
                    w = LineWidth(para.substr(lineStart, i - lineStart), fontSize);
                    lastBreak = std::string_view::npos;
                    continue;
                }
                w += adv;
                // The break lies after this character, so a space stays with the line it ends and
                // is trimmed there.
                if (c == ' ' || isWide(c)) lastBreak = i;
            }
            lines.emplace_back(para.substr(lineStart));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string Text::plainText() const { return TextMetrics::StripTags(LayoutSource(), m_supportRichText); }

std::vector<std::string> Text::lines() const {
    // A negative width turns wrapping off, which also covers an object without a RectTransform.
    float width = -1;
    if (m_horizontalOverflow == HorizontalWrapMode::Wrap)
        if (auto* rt = dynamic_cast<RectTransform*>(transform())) width = rt->rect().width;
    return TextMetrics::BreakLines(plainText(), m_fontSize, width);
}

std::vector<std::string> Text::visibleLines() const {
    auto all = lines();
    if (m_verticalOverflow == VerticalWrapMode::Overflow) return all;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || lineHeight() <= 0) return all;
    // The small addition keeps a line that fits exactly from being lost to rounding: height 42 at
    // line height 14 shows 3 lines, height 41 shows 2. The max stops a negative height from
    // reaching the unsigned cast.
    const size_t fit = static_cast<size_t>(std::max(0.0f, (rt->rect().height + 0.001f) / lineHeight()));
    if (all.size() > fit) all.resize(fit);
    return all;
}

float Text::preferredWidth() const {
    float w = 0;
    for (const auto& line : TextMetrics::BreakLines(plainText(), m_fontSize, -1))
        w = std::max(w, TextMetrics::LineWidth(line, m_fontSize));
    return w;
}

float Text::preferredHeight() const { return float(lines().size()) * lineHeight(); }

// A setting compared here must also be stored in Rebuild, or each update would rebuild. A subclass
// whose LayoutSource depends on more than m_text has to call SetAllDirty when that changes.
bool Text::LayoutChanged() const {
    if (!m_built || m_text != m_builtText || m_fontSize != m_builtFontSize || m_lineSpacing != m_builtLineSpacing ||
        m_alignment != m_builtAlignment || m_horizontalOverflow != m_builtOverflow ||
        m_supportRichText != m_builtRichText)
        return true;
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
        const Rect r = rt->rect();
        return r.width != m_builtWidth || r.height != m_builtHeight;
    }
    return false;
}

void Text::UpdateMesh() {
    if (LayoutChanged()) Rebuild();
}

void Text::LateUpdate() { UpdateMesh(); }

void Text::Rebuild() {
    // The snapshot is taken before the build, so a text change or SetAllDirty made by an effect
    // during it still leads to another build.
    m_built = true;
    m_builtText = m_text;
    m_builtFontSize = m_fontSize;
    m_builtLineSpacing = m_lineSpacing;
    m_builtAlignment = m_alignment;
    m_builtOverflow = m_horizontalOverflow;
    m_builtRichText = m_supportRichText;
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
        const Rect r = rt->rect();
        m_builtWidth = r.width;
        m_builtHeight = r.height;
    }
    ++m_buildCount;
    // Must run before OnPopulateMesh, which copies the generator's vertices. Effects then run one
    // after another on the same helper, each seeing the changes of those before it.
    m_generator.Populate(*this);
    VertexHelper vh;
    OnPopulateMesh(vh);
    for (BaseMeshEffect* effect : gameObject()->GetComponents<BaseMeshEffect>())
        if (effect->isActiveAndEnabled()) effect->ModifyMesh(vh);
    vh.GetUIVertexStream(m_mesh);
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    vh.AddUIVertexTriangleStream(m_generator.verts());
}

}  // namespace engine
