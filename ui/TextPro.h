#pragma once
// Two label variants that move the glyph quads of the plain label's mesh
// after it is built (six vertices a character, in character order):
// TextPro realigns single lines marked with <align="right">, <align="left">
// or <align="center"> (rich text on; the tags take no room in the layout,
// the label's own text keeps them); TextVirtical turns each line into a
// column, the first at the right edge, characters going down. Main thread
// only.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Text.h"

enum class AlignType { Right = 0, Left = 1, Center = 2 };

struct AlignData {
    AlignType alignType = AlignType::Left;
    int startCharIndex = 0;
    int lineEndCharIndex = 0;
    int lineStartCharIndex = 0;
    int lineIndex = 0;
};

class TextPro : public engine::Text {
public:
    static inline const std::string alignRightString = "<align=\"right\">";
    static inline const std::string alignLeftString = "<align=\"left\">";
    static inline const std::string alignCenterString = "<align=\"center\">";

    // The text without the recognised tags, and a record per tag; a tag
    // counts only when a character follows it.
    static std::string StripAlignTags(const std::string& text, std::vector<AlignData>& records);
    // The records kept (the first of each line), with their lines filled
    // from the layout of the text as it is now.
    std::vector<AlignData> AlignRecords() const;
    // The horizontal shift the mesh gives each laid-out line (0 for lines
    // without a tag), from the layout of the text as it is now.
    std::vector<float> LineShifts() const;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    std::string LayoutSource() const override;

private:
    std::vector<AlignData> RecordsFor(const engine::TextGenerator& layout) const;
    std::vector<float> ShiftsFor(const engine::TextGenerator& layout, const std::vector<engine::UIVertex>& verts) const;
};

class TextVirtical : public engine::Text {
public:
    bool m_Virtical = true;
    float lineSpace = 0, textSpace = 1, xOffset = 0, yOffset = 0;

    // The centre of every character quad of the mesh, line by line, in the
    // label's space (line feeds left out); rebuilds the mesh when the text
    // changed. Empty when switched off or inactive.
    std::vector<std::vector<engine::Vector2>> CharacterCentres();

    void LateUpdate() override;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    bool ColumnsOn() const { return m_Virtical && isActiveAndEnabled(); }
    bool m_meshInColumns = false;  // the last build laid columns out
};
