#pragma once
// Named text styles per language, applied to labels. The table fills only
// when Init runs (from the JSON text resource "UITextStyleConfig"); until
// then a style component leaves its label unchanged. Main thread only.

#include <map>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/SystemLanguage.h"
#include "engine/ui/Text.h"

struct TextStyleData {
    std::string fontName;
    int32_t fontSize = 14;
    engine::FontStyle fontStyle = engine::FontStyle::Normal;
    bool bestFit = false;
    int32_t minSize = 10;
    int32_t maxSize = 40;
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    bool alignByGeometry = false;  // carried, not applied
    bool richText = true;
    engine::HorizontalWrapMode horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    engine::VerticalWrapMode verticalOverflow = engine::VerticalWrapMode::Truncate;
    float lineSpacing = 1;
};

class UITextStyleManager {
public:
    static constexpr const char* FilePathDir = "Assets/Resources/Config/";
    static constexpr const char* FileName = "UITextStyleConfig";
    static inline std::map<std::string, std::map<engine::SystemLanguage, TextStyleData>> styleDataDic;

    static void Init() { styleDataDic = LoadData(); }
    // The resource (given back at once) while playing, the editor file
    // otherwise; an empty, missing or malformed text gives an empty table.
    static std::map<std::string, std::map<engine::SystemLanguage, TextStyleData>> LoadData();
    static bool SaveData(const std::map<std::string, std::map<engine::SystemLanguage, TextStyleData>>& data);
    static bool ContainsData(const std::string& name, engine::SystemLanguage language);
    static std::optional<TextStyleData> GetTextStyleData(const std::string& name, engine::SystemLanguage language);
    static void SetText(engine::Text* text, const std::string& name, engine::SystemLanguage language);
    static void SetText(engine::Text* text, const TextStyleData& data);
    static TextStyleData GetTextStyleDataFromText(const engine::Text* text);
};

// Applies a style by name to the label on its object when it starts.
class UITextStyleComponent : public engine::Behaviour {
public:
    std::string styleName;
    engine::Ref<engine::Text> text;
    void Start() override;
    void SetTextStyleData(engine::SystemLanguage language);
    void LoadEditorValues(const nlohmann::json& values) override;
};

// Two identifiers, no behaviour.
class UIStyleComponent : public engine::Behaviour {
public:
    std::string m_styleID;
    std::string m_languageID;
    void LoadEditorValues(const nlohmann::json& values) override;
};
