#pragma once
// A text that keeps a punctuation mark from starting a line: after each
// mesh build it re-breaks the text so that the character before a
// line-leading mark moves down with it (a mark that follows a hard line
// break moves up instead), and sets the text again until no line starts
// with a mark. A text set from outside starts again; at most c_maxPasses
// re-breaks follow one another, so a text that never settles stops there.
// Character positions are those of the shown text. Main thread only.

#include <set>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/ui/Text.h"

class TextTrim : public engine::Text {
public:
    static constexpr int c_maxPasses = 8;
    // The 17 marks that may not start a line.
    static const std::set<char32_t> charset;

    std::vector<engine::UILineInfo> MExpalinTextLine;
    std::u32string MExplainText;

    // The re-break of `text` laid out in `lines`.
    static std::u32string Trim(const std::u32string& text, const std::vector<engine::UILineInfo>& lines);

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    engine::Routine Reflow(std::string text);

    std::string m_lastSet;
    int m_passes = 0;
};
