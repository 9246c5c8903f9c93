#include "ui/TextPro.h"

#include <cmath>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace {

// Code points of a UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

engine::Vector2 SizeOf(const engine::Text* t) {
    auto* rt = dynamic_cast<engine::RectTransform*>(t->transform());
    return rt ? rt->sizeDelta() : engine::Vector2{};
}

}  // namespace

// ---------------------------------------------------------------------------
// TextPro
// ---------------------------------------------------------------------------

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
            d.startCharIndex = static_cast<int>(CodePoints(s.substr(0, i)).size());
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

std::vector<std::string> TextPro::LaidOutLines(std::vector<AlignData>& records) const {
    std::string stripped = m_text;
    if (m_supportRichText) stripped = StripAlignTags(m_text, records);
    float width = -1;
    if (m_horizontalOverflow == engine::HorizontalWrapMode::Wrap) width = SizeOf(this).x;
    return engine::TextMetrics::BreakLines(engine::TextMetrics::StripTags(stripped, m_supportRichText), m_fontSize, width);
}

std::vector<AlignData> TextPro::AlignRecords() const {
    std::vector<AlignData> records;
    std::vector<std::string> lines = LaidOutLines(records);
    std::vector<int> starts;
    int total = 0;
    for (const auto& l : lines) {
        starts.push_back(total);
        total += static_cast<int>(CodePoints(l).size());
    }
    std::vector<AlignData> kept;
    for (AlignData d : records) {
        int line = 0;
        for (size_t k = 0; k < starts.size(); ++k)
            if (starts[k] <= d.startCharIndex) line = static_cast<int>(k);
        d.lineIndex = line;
        d.lineStartCharIndex = starts.empty() ? 0 : starts[static_cast<size_t>(line)];
        d.lineEndCharIndex = static_cast<size_t>(line + 1) < starts.size() ? starts[static_cast<size_t>(line + 1)] : total;
        bool seen = false;
        for (const auto& k : kept) seen = seen || k.lineIndex == d.lineIndex;
        if (!seen) kept.push_back(d);
    }
    return kept;
}

std::vector<float> TextPro::LineShifts() const {
    std::vector<AlignData> records;
    std::vector<std::string> lines = LaidOutLines(records);
    std::vector<float> shifts(lines.size(), 0.0f);
    const float w = SizeOf(this).x;
    for (const AlignData& d : AlignRecords()) {
        if (d.lineIndex < 0 || static_cast<size_t>(d.lineIndex) >= lines.size()) continue;
        const float lineWidth = engine::TextMetrics::LineWidth(lines[static_cast<size_t>(d.lineIndex)], m_fontSize);
        // Where the plain label puts the line, by its horizontal alignment.
        const int column = static_cast<int>(m_alignment) % 3;
        const float lx = column == 0 ? -w / 2 : column == 1 ? -lineWidth / 2 : w / 2 - lineWidth;
        const float rx = lx + lineWidth;
        float shift = 0;
        switch (d.alignType) {
            case AlignType::Right: shift = w / 2 - rx; break;
            case AlignType::Left: shift = -w / 2 - lx; break;
            case AlignType::Center: shift = (std::fabs(lx) + std::fabs(rx)) / 2 - rx; break;
        }
        shifts[static_cast<size_t>(d.lineIndex)] = shift;
    }
    return shifts;
}

// ---------------------------------------------------------------------------
// TextVirtical
// ---------------------------------------------------------------------------

std::vector<std::vector<engine::Vector2>> TextVirtical::CharacterCentres() {
    std::vector<std::vector<engine::Vector2>> out;
    if (!m_Virtical || !isActiveAndEnabled()) return out;
    const engine::Vector2 size = SizeOf(this);
    lineSpace = textSpace = m_lineSpacing * static_cast<float>(m_fontSize);
    xOffset = size.x / 2 - static_cast<float>(m_fontSize / 2);
    yOffset = size.y / 2 - static_cast<float>(m_fontSize / 2);
    const std::vector<std::string> laid = lines();
    for (size_t i = 0; i < laid.size(); ++i) {
        std::vector<engine::Vector2> column;
        const size_t count = CodePoints(laid[i]).size();
        for (size_t j = 0; j < count; ++j)
            column.push_back({xOffset - static_cast<float>(i) * lineSpace, yOffset - static_cast<float>(j) * textSpace});
        out.push_back(std::move(column));
    }
    return out;
}

MUSEUM_REGISTER_TYPE(TextPro, engine::Text);
MUSEUM_REGISTER_TYPE(TextVirtical, engine::Text);
MUSEUM_REGISTER_ENUM(AlignType, {{"Right", 0}, {"Left", 1}, {"Center", 2}});
