#pragma once
// The text layout and mesh of a Text graphic, as the toolkit builds them:
// line records (first character, height, top), character records (pen
// position, advance) and a vertex stream of six vertices (two triangles)
// per character, line feeds included. Coordinates are in the text's own
// rect space (origin at the pivot, y up). Characters are the code points of
// the shown text (rich-text tags removed).
//
// A component on the text's object that derives BaseMeshEffect rewrites the
// vertices after each build (ModifyMesh), in component order. Main thread
// only.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Text;

struct UILineInfo {
    int startCharIdx = 0;
    float height = 0;
    float topY = 0;
    float leading = 0;
};

struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0;
};

struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv0;
};

// The last layout of one text.
class TextGenerator {
public:
    // Lays out `text` as it is now.
    void Populate(const Text& text);
    const std::vector<UILineInfo>& lines() const { return m_lines; }
    const std::vector<UICharInfo>& characters() const { return m_characters; }
    const std::vector<UIVertex>& verts() const { return m_verts; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    int characterCount() const { return static_cast<int>(m_characters.size()); }

private:
    std::vector<UILineInfo> m_lines;
    std::vector<UICharInfo> m_characters;
    std::vector<UIVertex> m_verts;
};

// The vertex stream of a build, handed to the mesh effects.
class VertexHelper {
public:
    int currentVertCount() const { return static_cast<int>(m_verts.size()); }
    void Clear() { m_verts.clear(); }
    // Copies the stream into `out` (replacing what it held).
    void GetUIVertexStream(std::vector<UIVertex>& out) const { out.assign(m_verts.begin(), m_verts.end()); }
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
        m_verts.insert(m_verts.end(), stream.begin(), stream.end());
    }
    const std::vector<UIVertex>& stream() const { return m_verts; }

private:
    std::vector<UIVertex> m_verts;
};

// A component that rewrites the vertices of the graphic beside it.
class BaseMeshEffect : public UIBehaviour {
public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Code points of a UTF-8 text and back.
std::u32string ToCodePoints(const std::string& text);
std::string FromCodePoints(const std::u32string& text);

}  // namespace engine
