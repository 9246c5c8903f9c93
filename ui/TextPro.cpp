/*
 * Changes a label's glyph mesh after the base class has built it: TextPro slides whole lines
 * sideways, TextVirtical moves each character into a column. Both work on the flat vertex stream,
 * where character k owns vertices 6k to 6k + 5, and take the line ranges from the label's cached
 * layout. TextPro's layout source has the tags removed, so tag positions counted in that stripped
 * text match the layout's character indexes. AlignRecords and LineShifts repeat the calculation on
 * a fresh layout and leave the mesh alone.
 */
#include "ui/TextPro.h"

#include <algorithm>
#include <cmath>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace {

constexpr size_t c_vertsPerChar = 6;

engine::Vector2 SizeOf(const engine::Text* t) {
    auto* rt = dynamic_cast<engine::RectTransform*>(t->transform());
    return rt ? rt->sizeDelta() : engine::Vector2{};
}

// The first character of line i and the one past its last.
std::pair<size_t, size_t> LineSpan(const engine::TextGenerator& layout, size_t i) {
    const auto& lines = layout.lines();
    const size_t start = static_cast<size_t>(std::max(0, lines[i].startCharIdx));
    // A line ends where the next one starts, and the last one at the character count. Starts 0 and
    // 5 with 9 characters give {0, 5} and {5, 9}.
    const size_t end = i + 1 < lines.size() ? static_cast<size_t>(std::max(0, lines[i + 1].startCharIdx))
                                            : static_cast<size_t>(layout.characterCount());
    // Keeps the end from falling before the start, so callers see an empty range rather than a
    // reversed one.
    return {start, std::max(start, end)};
}

// Takes the middle of the bounding box of the six vertices. The caller must make sure the stream
// holds all six for ch.
engine::Vector2 QuadCentre(const std::vector<engine::UIVertex>& verts, size_t ch) {
    float x0 = verts[ch * c_vertsPerChar].position.x, x1 = x0;
    float y0 = verts[ch * c_vertsPerChar].position.y, y1 = y0;
    for (size_t v = ch * c_vertsPerChar; v < (ch + 1) * c_vertsPerChar; ++v) {
        x0 = std::min(x0, verts[v].position.x);
        x1 = std::max(x1, verts[v].position.x);
        y0 = std::min(y0, verts[v].position.y);
        y1 = std::max(y1, verts[v].position.y);
    }
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

}  // namespace

// ---- TextPro

std::string TextPro::StripAlignTags(const std::string& text, std::vector<AlignData>& records) {
    std::string s = text;
    const std::pair<const std::string*, AlignType> tags[] = {
        {&alignRightString, AlignType::Right}, {&alignLeftString, AlignType::Left}, {&alignCenterString, AlignType::Center}};
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& [tag, type] : tags) {
            if (s.compare(i, tag->size(), *tag) != 0 || i + tag->size() >= s.size()) continue;
            AlignData d;
            d.alignType = type;
            // Counts characters, not bytes, in text that has already lost the tags removed so far.
            // For ab<align="right">cd the index is 2.
            d.startCharIndex = static_cast<int>(engine::ToCodePoints(s.substr(0, i)).size());
            records.push_back(d);
            s.erase(i, tag->size());
            matched = true;
            break;
        }
        // After a removal the scan resumes at the text's second character.
        i = matched ? 1 : i + 1;
    }
    return s;
}

std::string TextPro::LayoutSource() const {
    // With rich text off the tags are ordinary characters and stay in the layout.
    if (!m_supportRichText) return m_text;
    std::vector<AlignData> records;
    return StripAlignTags(m_text, records);
}

std::vector<AlignData> TextPro::RecordsFor(const engine::TextGenerator& layout) const {
    std::vector<AlignData> records;
    if (m_supportRichText) StripAlignTags(m_text, records);
    std::vector<AlignData> kept;
    // Without lines LineSpan would index an empty vector.
    if (layout.lineCount() == 0) return kept;
    for (AlignData d : records) {
        // The line whose start is the last one not after the tag.
        size_t line = 0;
        for (size_t k = 0; k < layout.lines().size(); ++k)
            if (layout.lines()[k].startCharIdx <= d.startCharIndex) line = k;
        const auto [start, end] = LineSpan(layout, line);
        d.lineIndex = static_cast<int>(line);
        d.lineStartCharIndex = static_cast<int>(start);
        d.lineEndCharIndex = static_cast<int>(end);
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const AlignData& k) { return k.lineIndex == d.lineIndex; });
        if (!seen) kept.push_back(d);
    }
    return kept;
}

std::vector<float> TextPro::ShiftsFor(const engine::TextGenerator& layout,
                                      const std::vector<engine::UIVertex>& verts) const {
    std::vector<float> shifts(layout.lines().size(), 0.0f);
    const float w = SizeOf(this).x;
    // The stream can hold fewer characters than the layout counts, so line ranges are checked
    // against this before vertices are read.
    const size_t chars = verts.size() / c_vertsPerChar;
    for (const AlignData& d : RecordsFor(layout)) {
        const size_t first = static_cast<size_t>(d.lineStartCharIndex), end = static_cast<size_t>(d.lineEndCharIndex);
        if (end <= first || end > chars) continue;  // the line is not in the stream
        // The line's left edge is read from vertex 0 of its first character, its right edge from
        // vertex 3 of its last.
        const float lx = verts[first * c_vertsPerChar].position.x;
        const float rx = verts[(end - 1) * c_vertsPerChar + 3].position.x;
        float shift = 0;
        switch (d.alignType) {
            // The label's edges are taken as -w/2 and w/2. With width 200 and a line from -100 to
            // -20, Right gives 100 + 20 = 120, which puts the line's end at 100.
            case AlignType::Right: shift = w / 2 - rx; break;
            case AlignType::Left: shift = -w / 2 - lx; break;
            case AlignType::Center: shift = (std::fabs(lx) + std::fabs(rx)) / 2 - rx; break;
        }
        shifts[static_cast<size_t>(d.lineIndex)] = shift;
    }
    return shifts;
}

std::vector<AlignData> TextPro::AlignRecords() const {
    engine::TextGenerator layout;
    layout.Populate(*this);
    return RecordsFor(layout);
}

std::vector<float> TextPro::LineShifts() const {
    engine::TextGenerator layout;
    layout.Populate(*this);
    return ShiftsFor(layout, layout.verts());
}

void TextPro::OnPopulateMesh(engine::VertexHelper& vh) {
    // The base build must come first: it produces the quads that are shifted below.
    Text::OnPopulateMesh(vh);
    const engine::TextGenerator& layout = cachedTextGenerator();
    std::vector<engine::UIVertex> verts;
    vh.GetUIVertexStream(verts);
    const std::vector<float> shifts = ShiftsFor(layout, verts);
    for (size_t line = 0; line < shifts.size(); ++line) {
        if (shifts[line] == 0) continue;
        const auto [start, end] = LineSpan(layout, line);
        for (size_t v = start * c_vertsPerChar; v < end * c_vertsPerChar && v < verts.size(); ++v)
            verts[v].position.x += shifts[line];
    }
    // The stream already contains all the quads; without the clear the unshifted ones would remain
    // in the mesh as well.
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

// ---- TextVirtical

void TextVirtical::OnPopulateMesh(engine::VertexHelper& vh) {
    Text::OnPopulateMesh(vh);
    // Remembers which form this build has, so LateUpdate and CharacterCentres can tell when it no
    // longer fits the settings.
    m_meshInColumns = ColumnsOn();
    if (!m_meshInColumns) return;
    const engine::Vector2 size = SizeOf(this);
    // One pitch serves both directions: the distance between columns and between characters in a
    // column. Spacing 1.5 with font size 20 gives 30.
    lineSpace = textSpace = m_lineSpacing * static_cast<float>(m_fontSize);
    // Places the first character's centre half a font size in from the right and top edges. A 200
    // by 300 label with font size 20 gives (90, 140).
    xOffset = size.x / 2 - static_cast<float>(m_fontSize / 2);
    yOffset = size.y / 2 - static_cast<float>(m_fontSize / 2);
    const engine::TextGenerator& layout = cachedTextGenerator();
    const std::u32string chars = engine::ToCodePoints(plainText());
    std::vector<engine::UIVertex> verts;
    vh.GetUIVertexStream(verts);
    const size_t count = verts.size() / c_vertsPerChar;
    for (size_t i = 0; i < layout.lines().size(); ++i) {
        const auto [start, end] = LineSpan(layout, i);
        for (size_t k = start; k < end && k < count; ++k) {
            // A line feed keeps its place; it shows nothing.
            if (k < chars.size() && chars[k] == U'\n') continue;
            const float j = static_cast<float>(k - start);
            // With those offsets and a pitch of 20, the third character of the second line (i = 1,
            // j = 2) goes to (70, 100).
            const engine::Vector2 target{xOffset - static_cast<float>(i) * lineSpace, yOffset - j * textSpace};
            const engine::Vector2 centre = QuadCentre(verts, k);
            for (size_t v = k * c_vertsPerChar; v < (k + 1) * c_vertsPerChar; ++v) {
                // Moving all six vertices by the same difference keeps the glyph's shape and size.
                // The centre was taken beforehand, so it does not drift while they move.
                verts[v].position.x += target.x - centre.x;
                verts[v].position.y += target.y - centre.y;
            }
        }
    }
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

// Comparing with the last build means m_Virtical can be set directly, without a setter that marks
// the label dirty.
void TextVirtical::LateUpdate() {
    // Switching the columns on or off is a layout change too.
    if (m_meshInColumns != ColumnsOn()) SetAllDirty();
    Text::LateUpdate();
}

std::vector<std::vector<engine::Vector2>> TextVirtical::CharacterCentres() {
    std::vector<std::vector<engine::Vector2>> out;
    if (!ColumnsOn()) return out;
    // The existing mesh was built as plain lines, so it has to be marked dirty before UpdateMesh.
    if (!m_meshInColumns) SetAllDirty();
    UpdateMesh();
    // Read after UpdateMesh, so the line ranges belong to the mesh being measured.
    const engine::TextGenerator& layout = cachedTextGenerator();
    const std::u32string chars = engine::ToCodePoints(plainText());
    const size_t count = mesh().size() / c_vertsPerChar;
    for (size_t i = 0; i < layout.lines().size(); ++i) {
        std::vector<engine::Vector2> column;
        const auto [start, end] = LineSpan(layout, i);
        for (size_t k = start; k < end && k < count; ++k)
            if (k >= chars.size() || chars[k] != U'\n') column.push_back(QuadCentre(mesh(), k));
        // A line without visible characters still adds an empty column, so positions in the result
        // equal line numbers.
        out.push_back(std::move(column));
    }
    return out;
}

MUSEUM_REGISTER_TYPE(TextPro, engine::Text);
MUSEUM_REGISTER_TYPE(TextVirtical, engine::Text);
// Names and numbers repeat AlignType, so a change to the enum has to be made here too.
MUSEUM_REGISTER_ENUM(AlignType, {{"Right", 0}, {"Left", 1}, {"Center", 2}});
