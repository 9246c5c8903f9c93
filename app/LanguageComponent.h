#pragma once
// Localisation components on UI text labels (the label is taken from the
// same object when not set): LanguageComponent sets the label's text from a
// key, LanguageFontComponent its font from a key whose text names a font,
// FontChooserComponent one of two fonts for traditional or simplified
// Chinese. Each sets its label before its first frame and again on every
// language change, and stops listening when destroyed. Main thread only.
//
// Template values: "languageKey"; "languageFontKey"; "m_Traditional",
// "m_Simplified" (font names).

#include <string>

#include "engine/Object.h"
#include "engine/SystemLanguage.h"

namespace engine {
class Text;
}

class LanguageLabelBase : public engine::Behaviour {
public:
    engine::Ref<engine::Text> m_text;

    void Start() override;
    void OnDestroy() override;
    // Sets the label from the current language.
    virtual void ResetLanguage() = 0;

protected:
    engine::Text* Label();
    void OnChangeLanguage(engine::SystemLanguage language);
    bool m_listening = false;
};

class LanguageComponent : public LanguageLabelBase {
public:
    std::string languageKey;
    void ResetLanguage() override;
    void SetLanguage(const std::string& key);
    void LoadEditorValues(const nlohmann::json& values) override;
};

// Loads its font through IFontLoader and holds one reference to it, given
// back when another font replaces it and when the component is destroyed.
class LanguageFontComponent : public LanguageLabelBase {
public:
    std::string languageFontKey = "FontData/Font/Normal";
    void ResetLanguage() override;
    void OnDestroy() override;
    void LoadEditorValues(const nlohmann::json& values) override;
    // The logical name of the font it holds, or empty.
    const std::string& heldFont() const { return m_heldFont; }

private:
    std::string m_heldFont;
};

class FontChooserComponent : public LanguageLabelBase {
public:
    std::string m_Traditional;
    std::string m_Simplified;
    void ResetLanguage() override;
    void LoadEditorValues(const nlohmann::json& values) override;
};
