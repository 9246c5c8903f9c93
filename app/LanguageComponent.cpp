/*
 * Puts localised content on text labels. Start applies the current language through the subclass's
 * ResetLanguage and then subscribes to LanguageManager::OnChangeLanguage, whose handler runs the
 * same ResetLanguage again. Label() finds the text component on first need and may give null,
 * which each subclass checks before using it. The text and font components log a std::exception
 * instead of letting it out to the caller.
 */
#include "app/LanguageComponent.h"

#include <nlohmann/json.hpp>

#include "app/IFontLoader.h"
#include "app/LanguageManager.h"
#include "app/Upward.h"
#include "engine/AssetTypes.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace {

// Leaves out untouched when the key is absent or not a string, so a field's default such as
// "FontData/Font/Normal" survives.
void ReadString(const nlohmann::json& values, const char* key, std::string& out) {
    if (values.is_object() && values.contains(key) && values[key].is_string()) out = values[key];
}

// Turns a typed backslash and n into one real line break; each replacement shortens the text, so
// the loop ends.
std::string Unescape(std::string text) {
    for (size_t pos; (pos = text.find("\\n")) != std::string::npos;) text.replace(pos, 2, "\n");
    return text;
}

}  // namespace

engine::Text* LanguageLabelBase::Label() {
    if (!m_text) m_text = GetComponent<engine::Text>();
    return m_text.get();
}

void LanguageLabelBase::Start() {
    Label();
    ResetLanguage();
    // The flag keeps a repeated Start from subscribing twice, and lets OnDestroy remove only what
    // was added.
    if (!m_listening) {
        LanguageManager::OnChangeLanguage.Add(this, &LanguageLabelBase::OnChangeLanguage);
        m_listening = true;
    }
}

void LanguageLabelBase::OnDestroy() {
    if (m_listening) LanguageManager::OnChangeLanguage.Remove(this, &LanguageLabelBase::OnChangeLanguage);
    m_listening = false;
}

void LanguageLabelBase::OnChangeLanguage(engine::SystemLanguage) { ResetLanguage(); }

void LanguageComponent::SetLanguage(const std::string& key) {
    languageKey = key;
    ResetLanguage();
}

void LanguageComponent::ResetLanguage() {
    engine::Text* label = Label();
    try {
        if (languageKey.empty()) return;
        // No content, as when the table is missing, becomes empty text, so the label is blanked
        // instead of keeping the previous language's text.
        std::string text = Unescape(LanguageManager::GetContentByKey(languageKey).value_or(""));
        if (label) label->SetText(std::move(text));
    } catch (const std::exception& e) {
        engine::Debug::LogError("设置语言出错！m_text：" + (label ? label->ToString() : std::string("null")) + "\n" +
                                engine::ExceptionFullText(e));
    }
}

void LanguageComponent::LoadEditorValues(const nlohmann::json& values) { ReadString(values, "languageKey", languageKey); }

void LanguageFontComponent::ResetLanguage() {
    engine::Text* label = Label();
    try {
        std::optional<std::string> name = LanguageManager::GetContentByKey(languageFontKey);
        if (!label || !name || name->empty()) return;
        // The new font is loaded before the held one is released, so the same name twice never
        // drops its last reference in between. A null font returns early and leaves the old one
        // shown and held.
        std::shared_ptr<engine::Font> font = CallUpward(&IFontLoader::LoadFont, *name);
        if (!font) return;
        label->SetFont(font->name());
        if (!m_heldFont.empty()) CallUpward(&IFontLoader::ReleaseFont, m_heldFont);
        m_heldFont = *name;
    } catch (const std::exception& e) {
        engine::Debug::LogError("设置语言出错！m_text：" + languageFontKey + "\n" + engine::ExceptionFullText(e));
    }
}

void LanguageFontComponent::OnDestroy() {
    // Unsubscribes first, so no later language change can load a font after the release below.
    LanguageLabelBase::OnDestroy();
    if (!m_heldFont.empty()) CallUpward(&IFontLoader::ReleaseFont, m_heldFont);
    m_heldFont.clear();
}

void LanguageFontComponent::LoadEditorValues(const nlohmann::json& values) {
    ReadString(values, "languageFontKey", languageFontKey);
}

void FontChooserComponent::ResetLanguage() {
    engine::Text* label = Label();
    if (!label) return;
    // Every language other than ChineseTraditional, English included, gets m_Simplified.
    label->SetFont(LanguageManager::CurrentLanguage() == engine::SystemLanguage::ChineseTraditional ? m_Traditional
                                                                                                   : m_Simplified);
}

void FontChooserComponent::LoadEditorValues(const nlohmann::json& values) {
    ReadString(values, "m_Traditional", m_Traditional);
    ReadString(values, "m_Simplified", m_Simplified);
}

MUSEUM_REGISTER_TYPE(LanguageLabelBase, engine::Behaviour);
MUSEUM_REGISTER_TYPE(LanguageComponent, LanguageLabelBase);
MUSEUM_REGISTER_TYPE(LanguageFontComponent, LanguageLabelBase);
MUSEUM_REGISTER_TYPE(FontChooserComponent, LanguageLabelBase);
