#pragma once
// Two label variants that lay their characters out after the plain label
// does. The toolkit draws no glyph mesh, so each computes where its
// characters go and exposes it: TextPro realigns single lines marked with
// <align="right">, <align="left"> or <align="center"> (rich text on);
// TextVirtical turns each line into a column, the first at the right edge,
// characters going down. Main thread only.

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
    // The records kept (the first of each line), with their lines filled.
    std::vector<AlignData> AlignRecords() const;
    // The horizontal shift of each laid-out line (0 for lines without a tag).
    std::vector<float> LineShifts() const;

private:
    std::vector<std::string> LaidOutLines(std::vector<AlignData>& records) const;
};

class TextVirtical : public engine::Text {
public:
    bool m_Virtical = true;
    float lineSpace = 0, textSpace = 1, xOffset = 0, yOffset = 0;

    // The centre of every visible character, line by line, in the label's
    // space; recomputes the four numbers. Empty when switched off.
    std::vector<std::vector<engine::Vector2>> CharacterCentres();
};
