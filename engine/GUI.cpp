/*
 * Runs an immediate-mode GUI without a screen: drawing calls append GUIControl records, and tests
 * read them back and feed input in, all through the one Recorder behind rec(). Internal_BeginPass
 * moves queued input into the set for this pass, drawing calls consume it as matching controls
 * appear, and Internal_EndPass publishes the controls as the last pass and drops unused input.
 * Text-field input given without a control name is the exception: it waits until an editable field
 * takes it.
 */
#include "engine/GUI.h"

#include <algorithm>
#include <optional>
#include <map>
#include <set>

namespace engine {
namespace {

struct FieldInput {
    std::optional<std::string> replace;  // the whole text
    std::string keys;                    // typed after it
};

struct ScrollInput {
    std::string name;  // empty: the first scroll view
    Vector2 delta;
};

struct OpenScroll {
    int index;      // of its control in the pass
    Rect position;  // on the screen
    Rect visible;   // the part of the screen it shows, within the views around it
    Vector2 offset; // screen point of content (0, 0)
};

struct Recorder {
    std::vector<GUIControl> current, last;
    std::multiset<std::string> pressed;  // labels to press in the next pass
    std::multiset<std::string> pressing; // labels pressed in this pass
    std::optional<std::string> textInput;
    std::map<std::string, FieldInput> fieldInput, fieldInputNow;  // by control name: next pass, this pass
    std::vector<ScrollInput> scrollInput, scrollInputNow;
    std::string nextName;
    std::vector<OpenScroll> scrolls;
};

Recorder& rec() {
    static Recorder r;
    return r;
}

bool Overlaps(const Rect& a, const Rect& b) {
    // Strict comparisons, so rectangles that merely share an edge do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Clamped at 0, so areas that lie apart give an empty one: 0 to 10 against 20 to 30 has width
    // 0, not -10.
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Takes the pending control name, moves the rectangle to screen coordinates and notes the
// enclosing scroll view. The returned reference points into the current pass and is good until the
// next control is recorded.
GUIControl& record(const char* kind, Rect r, const std::string& text, const GUIStyle& style,
                   const Texture2D* tex = nullptr, int id = -1) {
    Recorder& R = rec();
    auto& c = R.current;
    GUIControl ctl;
    ctl.kind = kind;
    ctl.id = id >= 0 ? id : static_cast<int>(c.size());
    ctl.rect = r;
    ctl.text = text;
    ctl.color = GUI::color;
    ctl.texture = tex;
    ctl.style = style;
    ctl.name = std::move(R.nextName);
    R.nextName.clear();
    if (!R.scrolls.empty()) {
        // The innermost view is enough, because its offset was worked out from a rectangle the
        // outer views had already moved.
        const OpenScroll& s = R.scrolls.back();
        ctl.rect.x += s.offset.x;
        ctl.rect.y += s.offset.y;
        ctl.scrollView = s.index;
        ctl.visible = Overlaps(ctl.rect, s.visible);
    }
    c.push_back(std::move(ctl));
    return c.back();
}

}  // namespace

// A text field or area: records it and answers what was typed into it.
static std::string EditableText(const char* kind, Rect r, const std::string& text, const GUIStyle& style);

namespace {

// Removes the last UTF-8 character.
void PopCharacter(std::string& text) {
    if (text.empty()) return;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the scan goes back to its first
    // byte: for C3 A9 both bytes are erased.
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
}

}  // namespace

// Negative sizes become 0, giving a texture without pixels; otherwise the pixels start white.
Texture2D::Texture2D(int width, int height, Format format, bool mipChain)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_format(format), m_mipChain(mipChain),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), Color::white()) {}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    if (m_format == Format::RGB24) c.a = 1;
    // Rows follow one another: in a texture 4 wide, (1, 2) is at index 2 * 4 + 1 = 9.
    m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = c;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

GUISkin GUI::skin;

float GUIStyle::CalcHeight(const std::string& text, float width) const {
    const int size = EffectiveFontSize();
    // Three lines at size 20 with padding 4 give 3 * 20 + 2 * 4 = 68, and empty text still counts
    // as one line. The -1 for no wrapping cannot come from a wrapped style, whose inner width
    // stops at 0.
    const float inner = wordWrap ? std::max(0.0f, width - 2 * padding) : -1.0f;
    const size_t lines = std::max<size_t>(1, TextMetrics::BreakLines(text, size, inner).size());
    return float(lines) * float(size) + 2 * padding;
}

void GUI::Label(Rect r, const std::string& text) { Label(r, text, skin.label); }
void GUI::Label(Rect r, const std::string& text, const GUIStyle& style) { record("Label", r, text, style); }
void GUI::Box(Rect r, const std::string& text) { Box(r, text, skin.box); }
void GUI::Box(Rect r, const std::string& text, const GUIStyle& style) { record("Box", r, text, style); }

bool GUI::Button(Rect r, const std::string& text) { return Button(r, text, skin.button); }

bool GUI::Button(Rect r, const std::string& text, const GUIStyle& style) {
    record("Button", r, text, style);
    auto& p = rec().pressing;
    // One press answers one button: of two with the same label, the first drawn takes it.
    auto it = p.find(text);
    if (it == p.end()) return false;
    p.erase(it);
    return true;
}

bool GUI::Toggle(Rect r, bool value, const std::string& text) {
    record("Toggle", r, text, skin.toggle);
    auto& p = rec().pressing;
    // Shares the presses with Button. A press returns the flipped value, which the caller must
    // keep for the change to last.
    auto it = p.find(text);
    if (it == p.end()) return value;
    p.erase(it);
    return !value;
}

std::string GUI::TextField(Rect r, const std::string& text) { return TextField(r, text, skin.textField); }

std::string GUI::TextField(Rect r, const std::string& text, const GUIStyle& style) {
    return EditableText("TextField", r, text, style);
}

std::string GUI::TextArea(Rect r, const std::string& text) { return TextArea(r, text, skin.textArea); }

std::string GUI::TextArea(Rect r, const std::string& text, const GUIStyle& style) {
    return EditableText("TextArea", r, text, style);
}

static std::string EditableText(const char* kind, Rect r, const std::string& text, const GUIStyle& style) {
    Recorder& R = rec();
    // Copied before record, which moves the pending name into the control.
    const std::string name = R.nextName;
    record(kind, r, text, style);
    if (!name.empty()) {
        auto it = R.fieldInputNow.find(name);
        if (it != R.fieldInputNow.end()) {
            // With text "ab", no replacement and keys of a backspace then "c", the result is "ac".
            std::string out = it->second.replace.value_or(text);
            for (char k : it->second.keys) {
                if (k == '\b')
                    PopCharacter(out);
                else
                    out += k;
            }
            R.fieldInputNow.erase(it);
            return out;
        }
    }
    // Unnamed input goes to the first editable field drawn that has no named input of its own, and
    // is used once.
    if (R.textInput) {
        std::string t = *R.textInput;
        R.textInput.reset();
        return t;
    }
    return text;
}

void GUI::SetNextControlName(const std::string& name) { rec().nextName = name; }

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect) {
    Recorder& R = rec();
    const std::string name = R.nextName;
    // An unnamed scroll goes to the first view drawn. One entry is used per view, and the loop
    // must stop after the erase, which invalidates its iterator.
    for (auto it = R.scrollInputNow.begin(); it != R.scrollInputNow.end(); ++it) {
        if (it->name.empty() || it->name == name) {
            scrollPosition = scrollPosition + it->delta;
            R.scrollInputNow.erase(it);
            break;
        }
    }
    // Kept within the content: 0 up to how far the content reaches past the view.
    const float maxX = std::max(0.0f, viewRect.width - position.width);
    // Content 300 high in a view 100 high scrolls from 0 to 200; content smaller than the view
    // does not scroll.
    const float maxY = std::max(0.0f, viewRect.height - position.height);
    scrollPosition.x = std::clamp(scrollPosition.x, 0.0f, maxX);
    scrollPosition.y = std::clamp(scrollPosition.y, 0.0f, maxY);
    // Recorded before its own entry is pushed, so the view belongs to the one around it.
    GUIControl& ctl = record("ScrollView", position, std::string(), skin.scrollView);
    ctl.viewRect = viewRect;
    ctl.scrollPosition = scrollPosition;
    const Rect screen = ctl.rect;  // moved by any scroll view around it
    // For a view at screen y 50 whose content starts at 0 and is scrolled by 30, content y 0 lies
    // at 50 - 0 - 30 = 20.
    OpenScroll open{static_cast<int>(R.current.size()) - 1, screen,
                    R.scrolls.empty() ? screen : Intersect(screen, R.scrolls.back().visible),
                    Vector2{screen.x - viewRect.x - scrollPosition.x, screen.y - viewRect.y - scrollPosition.y}};
    R.scrolls.push_back(open);
    return scrollPosition;
}

void GUI::EndScrollView() {
    Recorder& R = rec();
    if (!R.scrolls.empty()) R.scrolls.pop_back();
}

void GUI::DrawTexture(Rect r, const Texture2D* texture) { record("Texture", r, std::string(), GUIStyle{}, texture); }

Rect GUI::Window(int id, Rect r, const std::function<void(int)>& contents, const std::string& title) {
    // The contents run at once; their controls follow the window in the record, and their
    // rectangles are not shifted by r.
    record("Window", r, title, skin.window, nullptr, id);
    if (contents) contents(id);
    return r;
}

const std::vector<GUIControl>& GUI::LastPass() { return rec().last; }
void GUI::PressButton(const std::string& label) { rec().pressed.insert(label); }
void GUI::SetTextFieldInput(const std::string& text) { rec().textInput = text; }

void GUI::SetTextFieldInput(const std::string& controlName, const std::string& text) {
    // Discards keys queued earlier for this field; TypeText called afterwards adds to the new
    // text.
    FieldInput& in = rec().fieldInput[controlName];
    in.replace = text;
    in.keys.clear();
}

void GUI::TypeText(const std::string& controlName, const std::string& keys) { rec().fieldInput[controlName].keys += keys; }

void GUI::ScrollBy(Vector2 delta, const std::string& controlName) { rec().scrollInput.push_back({controlName, delta}); }

// The pointer leads into the last finished pass and does not outlast the next Internal_EndPass.
const GUIControl* GUI::FindNamed(const std::string& name) {
    for (const auto& c : rec().last)
        if (!name.empty() && c.name == name) return &c;
    return nullptr;
}

const GUIControl* GUI::FindControl(const std::string& kind, const std::string& text) {
    for (const auto& c : rec().last)
        if (c.kind == kind && c.text == text) return &c;
    return nullptr;
}

// Input queued during a pass waits for the next one, and with several passes in a frame a queued
// press is offered to the first. The clears after the moves are needed because a moved-from
// container may still hold something.
void GUI::Internal_BeginPass() {
    auto& r = rec();
    r.current.clear();
    r.pressing = std::move(r.pressed);
    r.pressed.clear();
    r.fieldInputNow = std::move(r.fieldInput);
    r.fieldInput.clear();
    r.scrollInputNow = std::move(r.scrollInput);
    r.scrollInput.clear();
    r.scrolls.clear();
    r.nextName.clear();
}

void GUI::Internal_EndPass() {
    auto& r = rec();
    r.last = std::move(r.current);
    r.current.clear();
    // A press, typing or scroll that found no control is dropped; an
    // unclosed scroll view ends with the pass.
    r.pressing.clear();
    r.fieldInputNow.clear();
    r.scrollInputNow.clear();
    r.scrolls.clear();
}

void GUI::Internal_Reset() {
    // Also forgets the unnamed text-field input, which the end of a pass leaves waiting.
    rec() = Recorder{};
    GUI::skin = GUISkin{};
    GUI::color = Color::white();
    GUI::depth = 0;
}

}  // namespace engine
