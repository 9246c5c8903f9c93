#pragma once
// A mesh effect that keeps a punctuation mark from starting a line by moving
// glyphs: the character before a line-leading mark is moved down to stand
// just before it, the shortened line and the new one are shifted by the
// alignment's share of its width, and a next line's last character that no
// longer fits the rect moves down in turn. The first line is never changed.
//
// The four buffers are shared by every instance and reused for each build.
// Main thread only.

#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/TextLayout.h"

namespace engine {
class Text;
}

class TextTool : public engine::BaseMeshEffect {
public:
    // The text it works on; the text on the same object when not set.
    engine::Ref<engine::Text> textCompent;

    static const std::set<char32_t> charset;
    static inline std::vector<engine::UIVertex> output;
    static inline std::vector<engine::UILineInfo> lines;
    static inline std::vector<engine::UICharInfo> characters;

    void OnEnable() override;
    void ModifyMesh(engine::VertexHelper& vh) override;

private:
    // Moves characters [start, end) and their six vertices each.
    static void Move(int start, int end, engine::Vector2 delta);
};
