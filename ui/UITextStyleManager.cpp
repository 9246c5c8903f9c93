/*
 * Loads a table of text styles, keyed by style name and then language, and copies a chosen style
 * onto a text component. Init replaces the whole table with what LoadData returns, and the lookups
 * and the named SetText read it from there. A UITextStyleComponent asks for its style when it
 * starts, so the table has to be filled before that. GetTextStyleDataFromText goes the other way,
 * reading a component's settings into a style.
 */
#include "ui/UITextStyleManager.h"

#include <nlohmann/json.hpp>

#include "app/JsonUtils.h"
#include "app/LanguageManager.h"
#include "app/ResourceIOTool.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

using Styles = std::map<std::string, std::map<engine::SystemLanguage, TextStyleData>>;

Styles UITextStyleManager::LoadData() {
    std::string text;
    if (engine::Application::isPlaying) {
        // When this check fails, text stays empty and the blank test below turns it into an empty
        // table.
        if (ResourcesConfigManager::GetIsExitRes(FileName)) {
            std::optional<std::string> t = ResourceManager::LoadText(FileName);
            if (t && !t->empty()) {
                // t owns its string, so the text remains valid after the resource's count is
                // lowered.
                ResourceManager::DestoryAssetsCounter(FileName, 1);
                text = *t;
            }
        }
    } else {
        text = ResourceIOTool::ReadStringByFile(std::string(FilePathDir) + FileName + ".txt");
    }
    Styles out;
    // Blank text is answered before the parser sees it, so a file holding only "\r\n" counts as no
    // styles and not as a parse failure.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return out;
    // A fresh table is returned on failure, so anything the conversion had already put in out is
    // dropped.
    if (!JsonUtils::TryFromJson(out, text)) return Styles{};
    return out;
}

// Writes to the same path LoadData reads when not playing. The table in memory is not touched, so
// Init must run again for saved data to take effect.
bool UITextStyleManager::SaveData(const Styles& data) {
    return ResourceIOTool::WriteStringByFile(std::string(FilePathDir) + FileName + ".txt", JsonUtils::ToJson(data));
}

bool UITextStyleManager::ContainsData(const std::string& name, engine::SystemLanguage language) {
    auto it = styleDataDic.find(name);
    return it != styleDataDic.end() && it->second.contains(language);
}

// Returns a copy and logs which of the two keys was missing. ContainsData makes the same test
// silently.
std::optional<TextStyleData> UITextStyleManager::GetTextStyleData(const std::string& name,
                                                                  engine::SystemLanguage language) {
    auto it = styleDataDic.find(name);
    if (it == styleDataDic.end()) {
        engine::Debug::LogError("no TextStyleData name：" + name);
        return std::nullopt;
    }
    auto l = it->second.find(language);
    if (l == it->second.end()) {
        engine::Debug::LogError("no TextStyleData language：" + engine::SystemLanguageName(language));
        return std::nullopt;
    }
    return l->second;
}

void UITextStyleManager::SetText(engine::Text* text, const std::string& name, engine::SystemLanguage language) {
    // The test comes before the lookup because [] would insert a default style for an unknown name
    // or language, and ContainsData would then report it as present.
    if (!text || !ContainsData(name, language)) return;
    SetText(text, styleDataDic[name][language]);
}

void UITextStyleManager::SetText(engine::Text* text, const TextStyleData& data) {
    if (!text) return;
    // A font that is not found does not stop the rest: the label keeps its old font and still
    // takes the new size, alignment and spacing.
    if (ResourcesConfigManager::GetIsExitRes(data.fontName)) {
        if (auto font = ResourceManager::Load(data.fontName)) text->SetFont(font->name());
    } else {
        engine::Debug::LogError("dont find font :" + data.fontName);
    }
    text->SetFontSize(data.fontSize);
    text->m_fontStyle = data.fontStyle;
    text->m_resizeTextForBestFit = data.bestFit;
    text->SetAlignment(data.alignment);
    text->m_supportRichText = data.richText;
    text->m_horizontalOverflow = data.horizontalOverflow;
    text->m_verticalOverflow = data.verticalOverflow;
    text->m_lineSpacing = data.lineSpacing;
}

TextStyleData UITextStyleManager::GetTextStyleDataFromText(const engine::Text* text) {
    TextStyleData d;
    // A null text yields the default style, for example size 14, upper left, rich text on.
    if (!text) return d;
    d.fontName = text->font();
    d.fontSize = text->fontSize();
    d.fontStyle = text->m_fontStyle;
    d.bestFit = text->m_resizeTextForBestFit;
    d.alignment = text->alignment();
    d.richText = text->supportRichText();
    d.horizontalOverflow = text->m_horizontalOverflow;
    d.verticalOverflow = text->m_verticalOverflow;
    d.lineSpacing = text->m_lineSpacing;
    return d;
}

// The language is read once here; showing another language's style takes a further call to
// SetTextStyleData.
void UITextStyleComponent::Start() { SetTextStyleData(LanguageManager::CurrentLanguage()); }

void UITextStyleComponent::SetTextStyleData(engine::SystemLanguage language) {
    // A reference that is already set is kept. If the object has no text component, the reference
    // stays null, SetText does nothing, and the next call searches again.
    if (!text) text = GetComponent<engine::Text>();
    if (!styleName.empty()) UITextStyleManager::SetText(text.get(), styleName, language);
}

void UITextStyleComponent::LoadEditorValues(const nlohmann::json& values) {
    if (values.is_object() && values.contains("styleName") && values["styleName"].is_string())
        styleName = values["styleName"];
}

void UIStyleComponent::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) return;
    // Each value is taken on its own, so a missing or non-string one leaves its field as it was
    // without affecting the other.
    if (values.contains("m_styleID") && values["m_styleID"].is_string()) m_styleID = values["m_styleID"];
    if (values.contains("m_languageID") && values["m_languageID"].is_string()) m_languageID = values["m_languageID"];
}

MUSEUM_REGISTER_TYPE(TextStyleData, void);
MUSEUM_REGISTER_FIELDS(TextStyleData, fontName, fontSize, fontStyle, bestFit, minSize, maxSize, alignment,
                       alignByGeometry, richText, horizontalOverflow, verticalOverflow, lineSpacing);
MUSEUM_REGISTER_TYPE(UITextStyleComponent, engine::Behaviour);
MUSEUM_REGISTER_TYPE(UIStyleComponent, engine::Behaviour);
