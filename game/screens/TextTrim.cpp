#include "game/screens/TextTrim.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(TextTrim, engine::Text);

const std::set<char32_t> TextTrim::charset = {U',', U';', U'.', U'?', U'!', U'，', U'。', U'；', U'？',
                                              U'！', U')', U'”', U'’', U'）', U'》', U'、', U'：'};

std::u32string TextTrim::Trim(const std::u32string& text, const std::vector<engine::UILineInfo>& lines) {
    std::u32string builder = text;
    // Builder position = text position + shift (line feeds inserted minus removed so far).
    long shift = 0;
    const long size = static_cast<long>(text.size());
    for (size_t i = 1; i < lines.size(); ++i) {
        long idx = lines[i].startCharIdx;
        // A line that starts past the text (after a final line feed) or at
        // its start has no character before it to move.
        if (idx <= 0 || idx >= size) continue;
        // Only a line that starts with a mark is re-broken.
        if (!charset.contains(text[size_t(idx)])) continue;
        while (idx > 0 && charset.contains(text[size_t(idx)]) && idx != 2 && idx != 1) --idx;
        const long at = idx + shift;
        if (at < 0 || at > static_cast<long>(builder.size())) continue;
        if (text[size_t(idx)] == U'\n') {
            builder.erase(size_t(at), 1);
            --shift;
        } else {
            builder.insert(size_t(at), 1, U'\n');
            ++shift;
        }
    }
    return builder;
}

void TextTrim::OnPopulateMesh(engine::VertexHelper& vh) {
    engine::Text::OnPopulateMesh(vh);
    if (m_text != m_lastSet) m_passes = 0;  // set from outside: start again
    StartCoroutine(Reflow(m_text));
}

engine::Routine TextTrim::Reflow(std::string text) {
    SetText(text);
    co_await engine::WaitForSeconds{0.001f};
    MExpalinTextLine = cachedTextGenerator().lines();
    // Tags take no place in the layout: their text is left as it is.
    if (plainText() != m_text) co_return;
    MExplainText = engine::ToCodePoints(m_text);
    const std::string trimmed = engine::FromCodePoints(Trim(MExplainText, MExpalinTextLine));
    if (trimmed == m_text) co_return;
    if (m_passes >= c_maxPasses) {
        engine::Debug::LogWarning("TextTrim: the text does not settle after " + std::to_string(c_maxPasses) +
                                  " passes: " + gameObject()->name());
        co_return;
    }
    ++m_passes;
    m_lastSet = trimmed;
    SetText(trimmed);
}
