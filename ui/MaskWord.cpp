/*
 * Loads a word list in Start, then checks the field's text on each change and clears it at the
 * first listed word found. Start also hooks the field's change event with the component as owner,
 * and OnDestroy unhooks it by that owner. The second class rewrites a comma-separated list with a
 * line break after each word, a form the loader can read because it strips line breaks.
 */
#include "ui/MaskWord.h"

#include <nlohmann/json.hpp>

#include "app/LanguageManager.h"
#include "app/ResourceIOTool.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/InputField.h"

namespace {

// sep must not be empty, or the search would never move on. An empty s gives one empty piece.
std::vector<std::string> SplitAt(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        out.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos) return out;
        start = pos + sep.size();
    }
}

}  // namespace

void MaskWord::Start() {
    auto* field = GetComponent<engine::InputField>();
    if (field) field->onValueChanged.AddListener([this](const std::string& t) { OnValueChanged(t); }, this);
    if (textName.empty()) {
        engine::Debug::LogError("MaskWord textName error = " + textName);
        return;
    }
    std::optional<std::string> text = ResourceManager::LoadText(textName);
    if (text && !text->empty()) ResourceManager::DestoryAssetsCounter(textName, 1);
    SentiWords = SplitAt(text.value_or(""), std::string(1, splitChar));
    // A list with one word a line splits into a, then a line break plus b; removing the break lets
    // b match.
    for (std::string& w : SentiWords)
        if (w.find('\n') != std::string::npos) std::erase_if(w, [](char c) { return c == '\r' || c == '\n'; });
    inputField = field;
}

void MaskWord::OnDestroy() {
    // Looks the field up again because inputField is set only at the end of Start, after the early
    // return.
    if (auto* field = GetComponent<engine::InputField>()) field->onValueChanged.RemoveListener(this);
}

void MaskWord::OnValueChanged(const std::string& t) {
    if (SentiWords.empty() || !LanguageManager::CurrentLanguageIsChinese() || t.empty()) return;
    for (const std::string& word : SentiWords) {
        // An empty word is found in any text, so without this skip every input would be cleared.
        if (word.empty() || t.find(word) == std::string::npos) continue;
        engine::Debug::Log("包含敏感词汇:" + word + ",需要进行替换");
        // If this raises the change event again, the nested call has an empty text and returns at
        // its first line.
        if (engine::InputField* field = inputField.get()) field->SetText("");
        if (!callBack.IsEmpty()) callBack.Invoke(true);
        return;
    }
}

void MaskWord::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) return;
    if (values.contains("textName") && values["textName"].is_string()) textName = values["textName"];
    if (values.contains("splitChar") && values["splitChar"].is_string() && !values["splitChar"].get<std::string>().empty())
        splitChar = values["splitChar"].get<std::string>()[0];
}

void MaskWordMakeTool::Awake() {
    std::optional<std::string> text = ResourceManager::LoadText(maskDataBaseName);
    if (!text) return;
    if (!text->empty()) ResourceManager::DestoryAssetsCounter(maskDataBaseName, 1);
    maskDataBase = *text;
    std::string wide = maskDataBase;
    // Ends because the full-width comma contains no ASCII comma byte.
    for (size_t pos; (pos = wide.find(',')) != std::string::npos;) wide.replace(pos, 1, "，");
    std::string out;
    // The list a,b becomes a and b, each followed by a comma and a line break; the last break
    // yields an empty word on loading, which the filter skips.
    for (const std::string& piece : SplitAt(wide, "，")) out += piece + ",\n";
    ResourceIOTool::WriteStringByFile(engine::Application::dataPath() + savePath, out);
}

MUSEUM_REGISTER_TYPE(MaskWord, engine::Behaviour);
MUSEUM_REGISTER_TYPE(MaskWordMakeTool, engine::Behaviour);
