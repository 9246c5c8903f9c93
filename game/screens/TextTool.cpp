/*
 * Shifts finished glyph quads so that a line does not open with a punctuation mark. ModifyMesh
 * copies vertices, lines and characters into the static buffers, repairs the lines from the second
 * one down, and writes the vertices back. Move keeps cursor positions and vertices in step, since
 * later steps measure from moved positions, and the line starts are updated as glyphs change line.
 */
#include "game/screens/TextTool.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

MUSEUM_REGISTER_TYPE(TextTool, engine::UIBehaviour);

const std::set<char32_t> TextTool::charset = {U',', U';', U'.', U'?', U'!', U'，', U'。', U'；', U'？',
                                              U'！', U')', U'”', U'’', U'）', U'》', U'、', U'：'};

void TextTool::OnEnable() {
    if (!textCompent) textCompent = GetComponent<engine::Text>();
}

// Character k owns vertices 6k to 6k+5, so 3 owns 18 to 23. The range is clipped to both buffers,
// so a caller may pass bounds outside the text.
void TextTool::Move(int start, int end, engine::Vector2 delta) {
    const int count = static_cast<int>(characters.size());
    for (int k = std::max(start, 0); k < end && k < count; ++k) {
        characters[size_t(k)].cursorPos = characters[size_t(k)].cursorPos + delta;
        for (size_t v = size_t(k) * 6; v < size_t(k) * 6 + 6 && v < output.size(); ++v) {
            output[v].position.x += delta.x;
            output[v].position.y += delta.y;
        }
    }
}

void TextTool::ModifyMesh(engine::VertexHelper& vh) {
    engine::Text* text = textCompent.get();
    if (!text || !isActiveAndEnabled()) return;
    vh.GetUIVertexStream(output);
    const int horizontal = static_cast<int>(text->alignment()) % 3;
    const float pivotX = horizontal == 0 ? 0.0f : horizontal == 1 ? 0.5f : 1.0f;
    const std::u32string chars = engine::ToCodePoints(text->plainText());
    lines.assign(text->cachedTextGenerator().lines().begin(), text->cachedTextGenerator().lines().end());
    characters.assign(text->cachedTextGenerator().characters().begin(), text->cachedTextGenerator().characters().end());
    float right = 0;
    if (auto* rt = text->rectTransform()) right = rt->rect().x + rt->rect().width;

    const int count = static_cast<int>(std::min(chars.size(), characters.size()));
    const int lineCount = static_cast<int>(lines.size());
    auto lineEnd = [&](int line) { return line < lineCount ? lines[size_t(line)].startCharIdx : count; };
    for (int i = 1; i < lineCount; ++i) {
        int c = lines[size_t(i)].startCharIdx;
        // Stops at the text's first character: nothing stands before it.
        while (c > 0 && c < count && charset.contains(chars[size_t(c)])) {
            const int f = c - 1;
            const float w = characters[size_t(f)].charWidth;
            const engine::Vector2 to = characters[size_t(c)].cursorPos;
            const engine::Vector2 from = characters[size_t(f)].cursorPos;
            // Puts f directly left of the mark; the two shifts after it restore the alignment.
            // With a width of 10 and the mark at 0, f goes to -10; left alignment then moves the
            // new line by 10, centre moves both lines by 5, right moves the shortened line by 10.
            // f goes first because the last shift carries it along.
            Move(f, f + 1, {to.x - w - from.x, to.y - from.y});
            Move(lines[size_t(i - 1)].startCharIdx, f, {pivotX * w, 0});
            Move(f, lineEnd(i + 1), {(1 - pivotX) * w, 0});
            lines[size_t(i)].startCharIdx = f;
            // The glyph brought down now leads the line, so a mark there pulls down one more.
            c = f;
            if (i + 1 < lineCount) {
                const int e = lines[size_t(i + 1)].startCharIdx;
                const int g = e - 1;
                if (g < 0 || g >= count || e >= count) continue;
                const float gw = characters[size_t(g)].charWidth;
                if (characters[size_t(g)].cursorPos.x + gw > right) {
                    const engine::Vector2 eTo = characters[size_t(e)].cursorPos;
                    const engine::Vector2 gFrom = characters[size_t(g)].cursorPos;
                    Move(g, g + 1, {eTo.x - gw - gFrom.x, eTo.y - gFrom.y});
                    Move(c, g, {pivotX * gw, 0});
                    Move(g, lineEnd(i + 2), {(1 - pivotX) * gw, 0});
                    lines[size_t(i + 1)].startCharIdx = g;
                }
            }
        }
    }
    // Without the clear the old quads would be drawn beside the moved ones.
    vh.Clear();
    vh.AddUIVertexTriangleStream(output);
}
