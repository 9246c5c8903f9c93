/*
 * Edits UTF-8 text one character at a time and keeps the label and placeholder in step with it.
 * Text set by code goes through Set, which rebuilds the whole string, while typed text goes
 * through ProcessText, which appends to it; both ask Accepts about each character and then call
 * UpdateLabel. Typing and backspace work only while m_focused is set, which ActivateInputField
 * does and DeactivateInputField or OnDisable undoes.
 */
#include "engine/ui/InputField.h"

#include "engine/TypeRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::ContentType, {{"Standard", 0}, {"Autocorrected", 1}, {"IntegerNumber", 2},
                                           {"DecimalNumber", 3}, {"Alphanumeric", 4}, {"Name", 5},
                                           {"EmailAddress", 6}, {"Password", 7}, {"Pin", 8}, {"Custom", 9}});
MUSEUM_REGISTER_ENUM(engine::LineType, {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}});
MUSEUM_REGISTER_TYPE(engine::InputField, engine::Selectable);
MUSEUM_REGISTER_FIELDS(InputField, m_text, m_characterLimit, m_contentType, m_lineType, m_readOnly,
                       m_textComponent, m_placeholder);

namespace {

// One UTF-8 character from s at i (its bytes), advancing i.
std::string_view nextChar(std::string_view s, size_t& i, char32_t& c) {
    // The lead byte gives the length, and its remaining bits start the code point: C3 A9 has
    // length 2 and gives (3 << 6) | 0x29 = 0xE9. The caller must keep i below s.size().
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string is taken as single bytes, so the read stays in
    // bounds and i still advances.
    if (i + len > s.size()) len = 1;
    c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    std::string_view out = s.substr(i, len);
    i += len;
    return out;
}

size_t charCount(std::string_view s) {
    size_t n = 0;
    char32_t c;
    for (size_t i = 0; i < s.size();) {
        nextChar(s, i, c);
        ++n;
    }
    return n;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Everything outside ASCII counts as a letter, so accented and non-Latin names pass, but so do
// non-ASCII symbols.
bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

}  // namespace

void InputField::Awake() {
    Selectable::Awake();
    // Both references must be resolved before the Set below, whose UpdateLabel writes to them. An
    // empty or unresolved path leaves its reference unset, and UpdateLabel skips it.
    if (!m_textComponent.empty())
        if (Transform* t = ResolvePath(transform(), m_textComponent))
            m_textRef = Ref<Text>(t->gameObject()->GetComponent<Text>());
    if (!m_placeholder.empty())
        if (Transform* t = ResolvePath(transform(), m_placeholder))
            m_placeholderRef = Ref<Graphic>(t->gameObject()->GetComponent<Graphic>());
    // Puts the initial text through the filter and limit too, without telling listeners.
    Set(std::string(m_text), false);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Drops the focus without onEndEdit; a later deselect then finds the field unfocused and stays
    // silent as well.
    m_focused = false;
}

bool InputField::Accepts(char32_t c, const std::string& before) const {
    // Line breaks are settled by the line type before the content type is looked at, so even a
    // Standard field refuses them unless it is MultiLineNewline.
    if (c == '\n' || c == '\r') return m_lineType == LineType::MultiLineNewline;
    switch (m_contentType) {
        case ContentType::IntegerNumber:
            return isDigit(c) || (c == '-' && before.empty());
        case ContentType::DecimalNumber:
            // The test looks at the text accepted so far: "1.2.3" becomes "1.23", and "3-4"
            // becomes "34".
            return isDigit(c) || (c == '-' && before.empty()) || (c == '.' && before.find('.') == std::string::npos);
        case ContentType::Pin:
            return isDigit(c);
        case ContentType::Alphanumeric:
            return isDigit(c) || isLetter(c);
        case ContentType::Name:
            return isLetter(c) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress:
            return isDigit(c) || isLetter(c) || (c < 0x80 && std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(char(c)) != std::string_view::npos);
        default:
            return true;
    }
}

void InputField::Set(std::string_view t, bool notify) {
    std::string out;
    size_t count = 0;
    char32_t c;
    for (size_t i = 0; i < t.size();) {
        const std::string_view ch = nextChar(t, i, c);
        if (m_characterLimit > 0 && count >= size_t(m_characterLimit)) break;
        // Refused characters don't use up the limit: with limit 2 and IntegerNumber, "1a2" gives
        // "12".
        if (!Accepts(c, out)) continue;
        out += ch;
        ++count;
    }
    const bool changed = out != m_text;
    m_text = std::move(out);
    // Runs even when the text is unchanged, since a new content type may switch the label to or
    // from asterisks.
    UpdateLabel();
    if (changed && notify) onValueChanged.Invoke(m_text);
}

void InputField::UpdateLabel() {
    if (Text* label = m_textRef.get()) {
        if (m_contentType == ContentType::Password || m_contentType == ContentType::Pin)
            label->SetText(std::string(charCount(m_text), '*'));
        else
            label->SetText(m_text);
    }
    if (Graphic* p = m_placeholderRef.get()) p->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    m_focused = true;
    // Focus is set first, and the check avoids selecting the object again when it already is
    // selected.
    if (EventSystem::currentSelectedGameObject() != gameObject()) EventSystem::SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the event, so a handler that deactivates the field again returns early and
    // onEndEdit isn't repeated.
    m_focused = false;
    onEndEdit.Invoke(m_text);
}

void InputField::ProcessText(std::string_view typed) {
    if (!m_focused || m_readOnly) return;
    char32_t c;
    // Focus is tested again for each character because an onValueChanged handler may end the edit
    // midway.
    for (size_t i = 0; i < typed.size() && m_focused;) {
        const std::string_view ch = nextChar(typed, i, c);
        // Comes before the limit check so that a line break still ends the edit of a full field.
        // In an IntegerNumber field, "12a3\n4" notifies for 1, 2 and 3, ends the edit with "123"
        // and drops the 4.
        if ((c == '\n' || c == '\r') && m_lineType != LineType::MultiLineNewline) {
            DeactivateInputField();
            break;
        }
        if (m_characterLimit > 0 && charCount(m_text) >= size_t(m_characterLimit)) break;
        if (!Accepts(c, m_text)) continue;
        m_text += ch;
        UpdateLabel();
        onValueChanged.Invoke(m_text);
    }
}

void InputField::ProcessBackspace() {
    if (!m_focused || m_readOnly || m_text.empty()) return;
    // Steps back over UTF-8 continuation bytes to the lead byte, so a multi-byte character is
    // removed whole: for C3 A9, i goes from 1 to 0 and both bytes go.
    size_t i = m_text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(m_text[i]) & 0xc0) == 0x80) --i;
    m_text.erase(i);
    UpdateLabel();
    onValueChanged.Invoke(m_text);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

}  // namespace engine
