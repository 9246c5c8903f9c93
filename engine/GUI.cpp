#include "engine/GUI.h"

#include <algorithm>
#include <optional>
#include <set>

namespace engine {
namespace {

struct Recorder {
    std::vector<GUIControl> current, last;
    std::multiset<std::string> pressed;  // labels to press in the next pass
    std::multiset<std::string> pressing; // labels pressed in this pass
    std::optional<std::string> textInput;
};

Recorder& rec() {
    static Recorder r;
    return r;
}

void record(const char* kind, Rect r, const std::string& text, const Texture2D* tex = nullptr, int id = -1) {
    auto& c = rec().current;
    c.push_back(GUIControl{kind, id >= 0 ? id : static_cast<int>(c.size()), r, text, GUI::color, tex});
}

}  // namespace

Texture2D::Texture2D(int width, int height, Format format, bool mipChain)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_format(format), m_mipChain(mipChain),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), Color::white()) {}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    if (m_format == Format::RGB24) c.a = 1;
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = c;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void GUI::Label(Rect r, const std::string& text) { record("Label", r, text); }
void GUI::Box(Rect r, const std::string& text) { record("Box", r, text); }

bool GUI::Button(Rect r, const std::string& text) {
    record("Button", r, text);
    auto& p = rec().pressing;
    auto it = p.find(text);
    if (it == p.end()) return false;
    p.erase(it);
    return true;
}

bool GUI::Toggle(Rect r, bool value, const std::string& text) {
    record("Toggle", r, text);
    auto& p = rec().pressing;
    auto it = p.find(text);
    if (it == p.end()) return value;
    p.erase(it);
    return !value;
}

std::string GUI::TextField(Rect r, const std::string& text) {
    record("TextField", r, text);
    if (rec().textInput) {
        std::string t = *rec().textInput;
        rec().textInput.reset();
        return t;
    }
    return text;
}

void GUI::DrawTexture(Rect r, const Texture2D* texture) { record("Texture", r, std::string(), texture); }

Rect GUI::Window(int id, Rect r, const std::function<void(int)>& contents, const std::string& title) {
    record("Window", r, title, nullptr, id);
    if (contents) contents(id);
    return r;
}

const std::vector<GUIControl>& GUI::LastPass() { return rec().last; }
void GUI::PressButton(const std::string& label) { rec().pressed.insert(label); }
void GUI::SetTextFieldInput(const std::string& text) { rec().textInput = text; }

const GUIControl* GUI::FindControl(const std::string& kind, const std::string& text) {
    for (const auto& c : rec().last)
        if (c.kind == kind && c.text == text) return &c;
    return nullptr;
}

void GUI::Internal_BeginPass() {
    auto& r = rec();
    r.current.clear();
    r.pressing = std::move(r.pressed);
    r.pressed.clear();
}

void GUI::Internal_EndPass() {
    auto& r = rec();
    r.last = std::move(r.current);
    r.current.clear();
    // A press that found no button is dropped.
    r.pressing.clear();
}

void GUI::Internal_Reset() {
    rec() = Recorder{};
    GUI::color = Color::white();
    GUI::depth = 0;
}

}  // namespace engine
