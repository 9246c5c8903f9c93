#pragma once
// The immediate-mode GUI, recorded. Each GUI pass records the controls drawn
// (kind, id, rect, text, colour); a test or tool reads the last pass and
// presses a button by its label for the next pass. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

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

struct GUIControl {
    std::string kind;  // "Window", "Label", "Button", "TextField", "Texture", "Box", "Toggle"
    int id = 0;        // window id, else the control's position in the pass
    Rect rect;
    std::string text;
    Color color;       // the GUI colour when drawn
    const Texture2D* texture = nullptr;
};

class GUI {
public:
    static inline Color color = Color::white();
    static inline int depth = 0;

    static void Label(Rect r, const std::string& text);
    static void Box(Rect r, const std::string& text);
    // True in the pass after PressButton(text) was requested.
    static bool Button(Rect r, const std::string& text);
    static bool Toggle(Rect r, bool value, const std::string& text);
    static std::string TextField(Rect r, const std::string& text);
    static void DrawTexture(Rect r, const Texture2D* texture);
    // Draws a window and calls `contents` with its id inside it.
    static Rect Window(int id, Rect r, const std::function<void(int)>& contents, const std::string& title);

    // Recorder.
    static const std::vector<GUIControl>& LastPass();
    static void PressButton(const std::string& label);
    static void SetTextFieldInput(const std::string& text);  // next TextField returns it
    static const GUIControl* FindControl(const std::string& kind, const std::string& text);

    static void Internal_BeginPass();
    static void Internal_EndPass();
    static void Internal_Reset();
};

}  // namespace engine
