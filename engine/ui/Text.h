#pragma once
// A text graphic with deterministic metrics: every character advances by a
// fixed share of the font size (half for narrow characters, a whole one for
// wide ones: CJK, kana, hangul, full-width forms), a line is font size ×
// line spacing high, "\n" breaks a line and wrapping breaks at the last space
// that fits (anywhere after a wide character, else inside a word that alone
// is too wide). With rich text on, tags such as <b>, <i>, <color=#ff0000>,
// <size=20> and their closing forms are kept in the text and take no room.
// Main thread only.
//
// Template values: "m_text", "m_font", "m_fontSize", "m_fontStyle",
// "m_lineSpacing", "m_supportRichText", "m_alignment", "m_horizontalOverflow",
// "m_verticalOverflow", "m_resizeTextForBestFit", plus the graphic's.

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// The fixed metrics.
struct TextMetrics {
    // Width of one character (a code point) at that font size.
    static float Advance(char32_t c, int fontSize);
    // The text without rich-text tags (when `richText`).
    static std::string StripTags(std::string_view text, bool richText = true);
    // Width of one line of plain text.
    static float LineWidth(std::string_view plain, int fontSize);
    // Plain text broken into lines: at "\n", and at `width` when width >= 0.
    static std::vector<std::string> BreakLines(std::string_view plain, int fontSize, float width);
};

class Text : public Graphic {
public:
    std::string m_text;
    std::string m_font = "Arial";
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    float m_lineSpacing = 1;
    bool m_supportRichText = true;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_resizeTextForBestFit = false;

    const std::string& text() const { return m_text; }
    void SetText(std::string t) { m_text = std::move(t); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int s) { m_fontSize = s; }
    const std::string& font() const { return m_font; }
    void SetFont(std::string name) { m_font = std::move(name); }
    bool supportRichText() const { return m_supportRichText; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a) { m_alignment = a; }

    // The text as shown (tags removed when rich text is on).
    std::string plainText() const;
    float lineHeight() const { return float(m_fontSize) * m_lineSpacing; }
    // Lines as laid out in the current width (wrapping per the overflow mode).
    std::vector<std::string> lines() const;
    // Lines that fit the height (all of them with vertical overflow).
    std::vector<std::string> visibleLines() const;
    // Width of the widest unwrapped line; height of the lines in the current width.
    float preferredWidth() const;
    float preferredHeight() const;

    // ---- mesh: built in the late update of a frame in which the text, its
    // rect or a layout setting changed since the last build (or on Rebuild).
    // A build lays the text out (cachedTextGenerator), fills the vertex
    // stream (OnPopulateMesh), lets the mesh effects on the object rewrite it
    // and keeps the result (mesh).
    const TextGenerator& cachedTextGenerator() const { return m_generator; }
    const std::vector<UIVertex>& mesh() const { return m_mesh; }
    int meshBuildCount() const { return m_buildCount; }
    void Rebuild();
    // Rebuilds now when the text, its rect or a layout setting changed.
    void UpdateMesh();
    void SetAllDirty() { m_built = false; }
    void LateUpdate() override;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);
    // The text the layout starts from, before rich-text tags are removed;
    // a variant that takes markup of its own out of the layout overrides it.
    virtual std::string LayoutSource() const { return m_text; }

private:
    bool LayoutChanged() const;

    TextGenerator m_generator;
    std::vector<UIVertex> m_mesh;
    int m_buildCount = 0;
    bool m_built = false;
    std::string m_builtText;
    int m_builtFontSize = 0;
    float m_builtLineSpacing = 0;
    TextAnchor m_builtAlignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_builtOverflow = HorizontalWrapMode::Wrap;
    bool m_builtRichText = true;
    float m_builtWidth = 0, m_builtHeight = 0;
};

}  // namespace engine
