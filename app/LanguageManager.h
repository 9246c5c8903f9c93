#pragma once
// Localised texts by full key (module path "/" text id, e.g.
// "FontData/Font/Normal"). The language is chosen once from the settings
// resource "LanguageConfig" and the device language. Each module of each
// language is one text table resource ("LangData_" + language + "_" + module
// path with "/" as "_"), loaded on the first request for one of its keys and
// copied into one text cache; it stays counted as loaded until Release.
//
// A key missing from its loaded module is reported once and answers the
// empty text until the language changes or the cache is released; a module
// whose table does not parse is reported once in the same way. The language
// chosen (by the settings or SetLanguage) survives Release. Main thread only.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CallBack.h"
#include "app/LanguageSettingConfig.h"

class DataTable;

// The arguments of a text's "{0}", "{1}", ... placeholders; an absent one
// leaves its placeholder in the text.
using LanguageArgs = std::vector<std::optional<std::string>>;

class LanguageManager {
public:
    static constexpr const char* c_configFileName = "LanguageConfig";
    static constexpr const char* c_defaultModuleKey = "default";
    static constexpr const char* c_DataFilePrefix = "LangData_";
    static constexpr const char* c_mainKey = "key";
    static constexpr const char* c_valueKey = "value";

    // Invoked with the new language after a change.
    static inline CallBack<engine::SystemLanguage> OnChangeLanguage;

    static inline engine::SystemLanguage s_currentLanguage = engine::SystemLanguage::ChineseSimplified;
    static inline std::unordered_map<std::string, std::string> s_languageDataDict;
    static inline std::optional<LanguageSettingConfig> config;
    static inline bool isInit = false;
    // How many times each text table was loaded since the last Release.
    static inline std::map<std::string, int> loadTextFileTimesDic;

    // Once until Release: loads the settings and chooses the language.
    static void Init();
    static engine::SystemLanguage CurrentLanguage();
    static bool IsInit() { return isInit; }
    static void SetIsInit(bool value) { isInit = value; }

    // The language the settings choose.
    static engine::SystemLanguage SetConfig();
    static void SetLanguage(engine::SystemLanguage lang);

    // The text of the key with its placeholders replaced; the empty text for
    // a missing key, none when its table is missing or fails.
    static std::optional<std::string> GetContentByKey(const std::string& fullKeyName, const LanguageArgs& args = {});
    // The module name's "_" read as "/".
    static std::optional<std::string> GetContent(const std::string& moduleName, const std::string& contentID,
                                                 const LanguageArgs& args = {});
    static bool ContainsFullKeyName(const std::string& fullKeyName);
    static std::shared_ptr<DataTable> LoadDataTable(engine::SystemLanguage language, const std::string& moduleName);
    static std::string GetLanguageDataName(engine::SystemLanguage language, const std::string& moduleName);

    // Empties the cache and gives every loaded table back with its count;
    // the settings and the chosen language stay.
    static void Release();
    static bool CurrentLanguageIsChinese();

    // Forgets everything, settings and listeners included (tests).
    static void ResetForTests();

private:
    static bool Holds(engine::SystemLanguage lang);
    static void ForgetMisses();

    // The language was chosen (by Init or SetLanguage); kept across Release.
    static inline bool s_languageChosen = false;
    // Keys reported missing from their loaded module, and modules whose table
    // failed to parse, since the last change or Release.
    static inline std::set<std::string> s_missingKeys;
    static inline std::set<std::string> s_brokenModules;
};
