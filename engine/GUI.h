#pragma once
// The immediate-mode GUI, recorded. Each GUI pass records the controls drawn
// (kind, id, rect, text, colour, style); a test or tool reads the last pass
// and, for the next pass, presses a button by its label, types into a text
// field or scrolls a scroll view. Main thread only.
//
// Contents:
//   Texture2D        a small image for DrawTexture
//   GUIStyle, skin   font size, alignment and word wrap per control kind
//   GUIControl       one recorded control
//   GUI              the controls, scroll views and the recorder

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace engine {

// A small RGB(A) image held in memory.
class Texture2D {
public:
    enum class Format { RGB24, RGBA32 };
    Texture2D(int width, int height, Format format = Format::RGBA32, bool mipChain = true);
    int width() const { return m_width; }
    int height() const { return m_height; }
    Format format() const { return m_format; }
    bool mipChain() const { return m_mipChain; }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    void Apply() { ++m_applyCount; }
    int applyCount() const { return m_applyCount; }
    std::string name;

private:
    int m_width, m_height;
    Format m_format;
    bool m_mipChain;
    std::vector<Color> m_pixels;
    int m_applyCount = 0;
};

// How a control draws its text. fontSize 0 is the font's own size (13).
struct GUIStyle {
    std::string name;
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    // Padding around the text, in pixels, on each side.
    float padding = 3;
    bool richText = true;
    // A fixed width or height (scroll bars and their parts); 0 for none.
    float fixedWidth = 0;
    float fixedHeight = 0;

    // The size the text would draw at.
    int EffectiveFontSize() const { return fontSize > 0 ? fontSize : 13; }
    // Height the text needs at that width: its lines (broken at "\n", and at
    // the width when wordWrap) times the line height, plus the padding.
    float CalcHeight(const std::string& text, float width) const;
};

// The styles of the controls; GUI::skin is the current one.
struct GUISkin {
    GUIStyle box{"box", 0, TextAnchor::UpperCenter, false};
    GUIStyle label{"label", 0, TextAnchor::UpperLeft, true};
    GUIStyle button{"button", 0, TextAnchor::MiddleCenter, false};
    GUIStyle textField{"textfield", 0, TextAnchor::UpperLeft, false};
    GUIStyle textArea{"textarea", 0, TextAnchor::UpperLeft, true};
    GUIStyle toggle{"toggle", 0, TextAnchor::UpperLeft, false};
    GUIStyle window{"window", 0, TextAnchor::UpperCenter, false};
    GUIStyle scrollView{"scrollview", 0, TextAnchor::UpperLeft, false};
    GUIStyle verticalScrollbar{"verticalscrollbar"};
    GUIStyle verticalScrollbarUpButton{"verticalscrollbarupbutton"};
    GUIStyle verticalScrollbarThumb{"verticalscrollbarthumb"};
    GUIStyle horizontalScrollbar{"horizontalscrollbar"};
    GUIStyle horizontalScrollbarLeftButton{"horizontalscrollbarleftbutton"};
    GUIStyle horizontalScrollbarThumb{"horizontalscrollbarthumb"};
};

struct GUIControl {
    std::string kind;  // "Window", "Label", "Button", "TextField", "TextArea", "Texture", "Box", "Toggle", "ScrollView"
    int id = 0;        // window id, else the control's position in the pass
    Rect rect;         // on the screen (inside a scroll view: moved by its scroll position)
    std::string text;
    Color color;       // the GUI colour when drawn
    const Texture2D* texture = nullptr;
    GUIStyle style;    // the style it was drawn with
    std::string name;  // from SetNextControlName, else empty
    int scrollView = -1;   // position in the pass of the innermost scroll view around it, else -1
    bool visible = true;   // false when it lies wholly outside the scroll views around it
    Rect viewRect;         // ScrollView: the content area
    Vector2 scrollPosition;  // ScrollView: the scroll position it drew with
};

class GUI {
public:
    static inline Color color = Color::white();
    static inline int depth = 0;

    static GUISkin skin;

    static void Label(Rect r, const std::string& text);
    static void Label(Rect r, const std::string& text, const GUIStyle& style);
    static void Box(Rect r, const std::string& text);
    static void Box(Rect r, const std::string& text, const GUIStyle& style);
    // True in the pass after PressButton(text) was requested.
    static bool Button(Rect r, const std::string& text);
    static bool Button(Rect r, const std::string& text, const GUIStyle& style);
    static bool Toggle(Rect r, bool value, const std::string& text);
    // The field's text: what was typed into it for this pass, else `text`.
    static std::string TextField(Rect r, const std::string& text);
    static std::string TextField(Rect r, const std::string& text, const GUIStyle& style);
    // A text field of several lines; typing reaches it as it does a text field.
    static std::string TextArea(Rect r, const std::string& text);
    static std::string TextArea(Rect r, const std::string& text, const GUIStyle& style);
    // Names the next control drawn (for typing into it and finding it).
    static void SetNextControlName(const std::string& name);
    // A scroll view: `position` on the screen shows `viewRect` (content
    // coordinates) from `scrollPosition`. Answers the scroll position for
    // this pass, moved by ScrollBy and kept within the content. Controls up
    // to the matching EndScrollView are drawn in content coordinates.
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect);
    static void EndScrollView();
    static void DrawTexture(Rect r, const Texture2D* texture);
    // Draws a window and calls `contents` with its id inside it.
    static Rect Window(int id, Rect r, const std::function<void(int)>& contents, const std::string& title);

    // Recorder.
    static const std::vector<GUIControl>& LastPass();
    static void PressButton(const std::string& label);
    static void SetTextFieldInput(const std::string& text);  // next TextField returns it
    // The named text field returns `text` in the next pass (all its text replaced).
    static void SetTextFieldInput(const std::string& controlName, const std::string& text);
    // Types `keys` at the end of the named field's text in the next pass; a
    // backspace ('\b') removes the character before it.
    static void TypeText(const std::string& controlName, const std::string& keys);
    // Scrolls the next pass's first scroll view (or the named one) by `delta`.
    static void ScrollBy(Vector2 delta, const std::string& controlName = {});
    static const GUIControl* FindControl(const std::string& kind, const std::string& text);
    static const GUIControl* FindNamed(const std::string& name);

    static void Internal_BeginPass();
    static void Internal_EndPass();
    static void Internal_Reset();
};

}  // namespace engine
