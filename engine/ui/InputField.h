#pragma once
// A one- or multi-line text field. A click on an interactable field selects
// and focuses it; text injected through the event system then goes to it,
// filtered by its content type and cut at the character limit (counted in
// characters, not bytes). A line break in a single-line field, a submit, or
// selecting something else ends the edit (onEndEdit). The text component
// shows the text (asterisks for passwords and pins); the placeholder shows
// while the text is empty. Main thread only.
//
// Template values: "m_text", "m_characterLimit" (0: none), "m_contentType",
// "m_lineType", "m_readOnly", "m_textComponent", "m_placeholder" (paths from
// this object), plus the selectable's.

#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

enum class ContentType {
    Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4,
    Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9
};
enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

class InputField : public Selectable, public IPointerClickHandler {
public:
    std::string m_text;
    int m_characterLimit = 0;
    ContentType m_contentType = ContentType::Standard;
    LineType m_lineType = LineType::SingleLine;
    bool m_readOnly = false;
    std::string m_textComponent;
    std::string m_placeholder;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return m_text; }
    // Sets the text as typed text would be: filtered and limited; notifies on change.
    void SetText(std::string_view t) { Set(t, true); }
    void SetTextWithoutNotify(std::string_view t) { Set(t, false); }
    int characterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int n) { m_characterLimit = n; Set(m_text, true); }
    ContentType contentType() const { return m_contentType; }
    void SetContentType(ContentType t) { m_contentType = t; Set(m_text, true); }
    bool isFocused() const { return m_focused; }
    bool readOnly() const { return m_readOnly; }
    Text* textComponent() const { return m_textRef.get(); }

    void ActivateInputField();
    // Ends the edit: onEndEdit with the text, when focused.
    void DeactivateInputField();
    // Typing (from the event system): each character filtered, then appended.
    void ProcessText(std::string_view typed);
    void ProcessBackspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnDeselect() override;
    void Awake() override;
    void OnDisable() override;

private:
    void Set(std::string_view t, bool notify);
    bool Accepts(char32_t c, const std::string& before) const;
    void UpdateLabel();
    Ref<Text> m_textRef;
    Ref<Graphic> m_placeholderRef;
    bool m_focused = false;
};

}  // namespace engine
