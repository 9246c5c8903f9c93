/*
 * Answers localised texts from one cache that fills a whole module at a time. GetContentByKey runs
 * Init, asks ContainsFullKeyName to find the key or load its module's table, then copies the text
 * out of the cache and fills in its arguments. Cache keys carry no language, so SetLanguage
 * empties the cache before it tells the listeners. Table references are counted apart from the
 * cache and are given back together in Release.
 */
#include "app/LanguageManager.h"

#include <algorithm>

#include "app/ApplicationManager.h"
#include "app/DataTable.h"
#include "app/LanguageDataUtils.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "app/TextFormat.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ScopeGuard.h"

using engine::SystemLanguage;

namespace {

// Through the one replacer, in one pass; an absent argument stands for its
// own placeholder, so that placeholder stays.
std::string ReplacePlaceholders(const std::string& text, const LanguageArgs& args) {
    // For "{0}/{1}" with "5" and an absent second argument, texts becomes "5" and "{1}", giving
    // "5/{1}".
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) texts.push_back(args[i] ? *args[i] : "{" + std::to_string(i) + "}");
    return TextFormat::Format(text, texts);
}

// "FontData/Font/Normal" gives "FontData/Font"; a key without a slash comes back whole, since
// rfind then yields npos.
std::string ModuleOf(const std::string& fullKey) { return fullKey.substr(0, fullKey.rfind('/')); }

}  // namespace

void LanguageManager::Init() {
    if (isInit) return;
    // Set before loading, so settings that fail to load are not tried again on every request, only
    // after Release clears the flag.
    isInit = true;
    if (!config) config = LanguageDataUtils::LoadRuntimeConfig();
    if (!config) return;
    // After a Release the earlier choice stands, so a language set by SetLanguage is not
    // overwritten by the settings.
    if (!s_languageChosen) {
        s_currentLanguage = SetConfig();
        s_languageChosen = true;
    }
    engine::Debug::Log("使用语言：" + engine::SystemLanguageName(s_currentLanguage));
}

SystemLanguage LanguageManager::CurrentLanguage() {
    Init();
    return s_currentLanguage;
}

bool LanguageManager::Holds(SystemLanguage lang) {
    return config && std::find(config->gameExistLanguages.begin(), config->gameExistLanguages.end(), lang) !=
                         config->gameExistLanguages.end();
}

SystemLanguage LanguageManager::SetConfig() {
    if (!config) return s_currentLanguage;
    engine::Debug::Log(std::string("config.useSystemLanguage:") + (config->useSystemLanguage ? "True" : "False") +
                       " config.defaultLanguage:" + engine::SystemLanguageName(config->defaultLanguage));
    // Tries the device language, then English, then the default. A French device with only
    // ChineseSimplified and English listed gets English; without English it gets defaultLanguage,
    // which is not checked against the list.
    if (config->useSystemLanguage) {
        SystemLanguage sys = engine::CurrentSystemLanguage();
        if (sys == SystemLanguage::Chinese) sys = SystemLanguage::ChineseSimplified;
        if (Holds(sys)) return sys;
        if (Holds(SystemLanguage::English)) return SystemLanguage::English;
    }
    return config->defaultLanguage;
}

void LanguageManager::SetLanguage(SystemLanguage lang) {
    Init();
    if (!config) return;
    if (lang == SystemLanguage::Chinese) lang = SystemLanguage::ChineseSimplified;
    if (!Holds(lang)) {
        engine::Debug::LogError("当前语言不存在 " + engine::SystemLanguageName(lang));
        return;
    }
    engine::Debug::Log("切换语言：" + engine::SystemLanguageName(lang));
    const SystemLanguage previous = s_currentLanguage;
    s_currentLanguage = lang;
    s_languageChosen = true;
    // Choosing the current language still marks it as chosen, but keeps the cache and calls no
    // listener.
    if (lang == previous) return;
    // Must come before Invoke: listeners ask for texts at once and would otherwise get the old
    // language's. loadTextFileTimesDic stays, because the references to the old tables are still
    // owed.
    s_languageDataDict.clear();
    ForgetMisses();
    OnChangeLanguage.Invoke(lang);
}

std::optional<std::string> LanguageManager::GetContentByKey(const std::string& fullKeyName, const LanguageArgs& args) {
    try {
        Init();
        // Answers none here; going on to ContainsFullKeyName would give false and so the empty
        // text of a merely missing key.
        if (!s_brokenModules.empty() && s_brokenModules.contains(ModuleOf(fullKeyName)))
            return std::nullopt;  // reported when it failed
        if (!ContainsFullKeyName(fullKeyName)) {
            // insert reports true only the first time, so a key asked for again and again is
            // logged once.
            if (s_missingKeys.insert(fullKeyName).second)
                engine::Debug::LogError("LanguageManager => Error : no find key :" + fullKeyName);
            return std::string();
        }
        // The find cannot miss, because ContainsFullKeyName has just returned true for a cached
        // key.
        std::string text = s_languageDataDict.find(fullKeyName)->second;
        if (!args.empty()) text = ReplacePlaceholders(text, args);
        if (ApplicationManager* app = ApplicationManager::Instance();
            app && app->showLanguageValue && ApplicationManager::GetAppMode() == AppMode::Developing)
            text = "[" + text + "]";
        return text;
    } catch (const std::exception& e) {
        engine::Debug::LogError("多语言获取错误!" + fullKeyName + "\n" + engine::ExceptionFullText(e));
        return std::nullopt;
    }
}

std::optional<std::string> LanguageManager::GetContent(const std::string& moduleName, const std::string& contentID,
                                                       const LanguageArgs& args) {
    std::string module = moduleName;
    // "FontData_Font" with "Normal" asks for "FontData/Font/Normal".
    std::replace(module.begin(), module.end(), '_', '/');
    return GetContentByKey(module + "/" + contentID, args);
}

// Not a plain lookup: a miss loads the key's module into the cache. It can throw when the table is
// missing or does not parse; GetContentByKey catches that, other callers must be ready for it.
bool LanguageManager::ContainsFullKeyName(const std::string& fullKeyName) {
    if (fullKeyName.empty()) {
        engine::Debug::LogError("LanguageManager =>Error : key is null :" + fullKeyName);
        return false;
    }
    Init();
    if (s_languageDataDict.contains(fullKeyName)) return true;
    const size_t slash = fullKeyName.rfind('/');
    if (slash == std::string::npos) {
        engine::Debug::LogError("LanguageManager => Error : Format is error :" + fullKeyName);
        return false;
    }
    // A key already reported, or a key of a table that failed to parse, is
    // not looked up again until the cache changes.
    if (s_missingKeys.contains(fullKeyName)) return false;
    const std::string module = fullKeyName.substr(0, slash);
    if (s_brokenModules.contains(module)) return false;

    // Marks the module only when LoadDataTable throws. A null table reaches Dismiss first, so a
    // missing table is not marked and is looked for again on the next request.
    engine::ScopeGuard markBroken([&module] { s_brokenModules.insert(module); });
    std::shared_ptr<DataTable> table = LoadDataTable(s_currentLanguage, module);
    markBroken.Dismiss();
    if (!table) throw std::runtime_error("no Language file for module " + module);
    for (const std::string& id : table->TableIDs) {
        const SingleData* row = table->GetLineFromKey(id);
        std::string value;
        try {
            value = row ? row->GetString(c_valueKey).value_or("") : "";
            // try_emplace keeps a text already cached under the same key. A row without a value is
            // stored as empty text and still counts as found.
            s_languageDataDict.try_emplace(module + "/" + id, value);
        } catch (const std::exception& e) {
            engine::Debug::LogError("Find:" + fullKeyName + "\n ContainsFullKeyName Error (" + module + "/" + id +
                                    ") -> (" + value + ")\n" + engine::ExceptionFullText(e));
        }
    }
    return s_languageDataDict.contains(fullKeyName);
}

std::shared_ptr<DataTable> LanguageManager::LoadDataTable(SystemLanguage language, const std::string& moduleName) {
    // Outside play mode the table comes from the editing tools' file, with no reference to count
    // or give back.
    if (!engine::Application::isPlaying) return LanguageDataUtils::LoadFileData(language, moduleName);
    const std::string name = GetLanguageDataName(language, moduleName);
    std::optional<std::string> text;
    if (CallUpward(&IResourceProvider::GetIsExitRes, name)) text = CallUpward(&IResourceProvider::LoadText, name);
    if (!text) {
        engine::Debug::LogError("Error： no Language file ：" + name);
        return nullptr;
    }
    // Nothing of a table that does not parse is kept: its reference goes back then.
    engine::ScopeGuard giveBack([&] {
        if (!text->empty()) CallUpward(&IResourceProvider::DestoryAssetsCounter, name, 1);
    });
    std::shared_ptr<DataTable> table = DataTable::Analysis(*text);
    giveBack.Dismiss();
    // Counted only once parsing has succeeded, since the guard has otherwise returned the
    // reference. Switching from one language to another and back can load the same table twice;
    // its count is then 2, and Release gives both back.
    if (!text->empty()) ++loadTextFileTimesDic[name];
    table->m_tableName = name;
    return table;
}

std::string LanguageManager::GetLanguageDataName(SystemLanguage language, const std::string& moduleName) {
    std::string module = moduleName;
    // "a/b" and "a_b" give the same resource name, so module names must not differ only in that
    // character.
    std::replace(module.begin(), module.end(), '/', '_');
    return std::string(c_DataFilePrefix) + engine::SystemLanguageName(language) + "_" + module;
}

void LanguageManager::Release() {
    s_languageDataDict.clear();
    ForgetMisses();
    for (const auto& [name, times] : loadTextFileTimesDic)
        CallUpward(&IResourceProvider::DestoryAssetsCounter, name, times);
    loadTextFileTimesDic.clear();
    // The next request runs Init again, which finds the settings and the choice still in place.
    isInit = false;
}

bool LanguageManager::CurrentLanguageIsChinese() {
    SystemLanguage l = CurrentLanguage();
    return l == SystemLanguage::ChineseSimplified || l == SystemLanguage::ChineseTraditional ||
           l == SystemLanguage::Chinese;
}

void LanguageManager::ForgetMisses() {
    s_missingKeys.clear();
    s_brokenModules.clear();
}

void LanguageManager::ResetForTests() {
    OnChangeLanguage.Clear();
    s_currentLanguage = SystemLanguage::ChineseSimplified;
    s_languageDataDict.clear();
    config.reset();
    isInit = false;
    loadTextFileTimesDic.clear();
    s_languageChosen = false;
    ForgetMisses();
}
