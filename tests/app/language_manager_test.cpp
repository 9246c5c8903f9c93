/*
 * Checks how the language is chosen, how texts are looked up by key, and when tables are loaded,
 * cached and given back. On first use the manager reads its settings and picks a language; a
 * lookup then loads the table for that language and module, caches its texts and answers later
 * lookups from the cache. A release or a language switch drops the cached texts. The state is
 * static, so each test starts and ends with a reset, and the resource fixture counts loads and
 * releases to show that references balance.
 */
#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/ApplicationManager.h"
#include "app/LanguageManager.h"
#include "engine/Application.h"
#include "engine/Object.h"
#include "support/LogCapture.h"

using engine::SystemLanguage;

namespace {

// The fixture sets the system language to ChineseSimplified, which is also the default here, so a
// test starts in that language by either route. English is the only other language it can switch
// to.
const char* kConfig =
    R"({"defaultLanguage":"ChineseSimplified","gameExistLanguages":["ChineseSimplified","English"],"useSystemLanguage":true})";

// Builds a tab-separated table with a header row: one pair Hello and x gives
// "key\tvalue\nHello\tx\n". Cells are not escaped, so they must not contain a raw tab or line
// break.
std::string Table(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string t = "key\tvalue\n";
    for (const auto& [k, v] : rows) t += k + "\t" + v + "\n";
    return t;
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_playing = engine::Application::isPlaying;
        m_language = engine::Application::systemLanguage;
        engine::Application::isPlaying = true;
        engine::Application::systemLanguage = "ChineseSimplified";
        LanguageManager::ResetForTests();
        res.texts["LanguageConfig"] = kConfig;
        res.texts["LangData_ChineseSimplified_FontData_Font"] = Table({{"Normal", "NormalFont"}, {"Title", "标题"}});
        res.texts["LangData_English_FontData_Font"] = Table({{"Normal", "EnglishFont"}});
        res.texts["LangData_ChineseSimplified_default"] = Table({{"Hello", "你好{0}，{1}"}, {"Lines", "a\\nb"}});
    }
    void TearDown() override {
        LanguageManager::ResetForTests();
        engine::Application::isPlaying = m_playing;
        engine::Application::systemLanguage = m_language;
    }
    TextResources res;
    // As a member it exists before SetUp runs, so messages from the whole test are captured and
    // tests can compare the complete error list.
    testsupport::LogCapture log;
    bool m_playing = false;
    std::string m_language;
};

}  // namespace

TEST_F(LanguageTest, LanguageChoiceFollowsSystemLanguageListAndDefault) {
    struct Case {
        const char* system;
        const char* list;
        bool useSystem;
        SystemLanguage expected;
    };
    // French is not in any of the lists: it falls back to English where English is listed, and
    // otherwise to the default. With useSystemLanguage off, an English system still gets the
    // default, although English is listed.
    const Case cases[] = {
        {"Chinese", R"(["ChineseSimplified"])", true, SystemLanguage::ChineseSimplified},
        {"French", R"(["ChineseSimplified","English"])", true, SystemLanguage::English},
        {"French", R"(["ChineseSimplified"])", true, SystemLanguage::ChineseSimplified},
        {"English", R"(["ChineseSimplified","English"])", false, SystemLanguage::ChineseSimplified},
        {"ChineseTraditional", R"(["ChineseTraditional","English"])", true, SystemLanguage::ChineseTraditional},
    };
    for (const Case& c : cases) {
        // Settings are read once and kept, so without a reset the later cases would see the choice
        // made for the first one.
        LanguageManager::ResetForTests();
        engine::Application::systemLanguage = c.system;
        res.texts["LanguageConfig"] = std::string(R"({"defaultLanguage":"ChineseSimplified","gameExistLanguages":)") +
                                      c.list + R"(,"useSystemLanguage":)" + (c.useSystem ? "true" : "false") + "}";
        EXPECT_EQ(LanguageManager::CurrentLanguage(), c.expected) << c.system << " " << c.list;
    }
}

TEST_F(LanguageTest, SettingsAreLoadedOnceAndGivenBackAtOnce) {
    LanguageManager::Init();
    EXPECT_EQ(res.loads["LanguageConfig"], 1);
    // The settings text is released right after reading, not held until the manager itself is
    // released.
    EXPECT_EQ(res.releases["LanguageConfig"], 1);
    EXPECT_TRUE(log.Contains("使用语言：ChineseSimplified"));
    EXPECT_TRUE(log.Contains("config.useSystemLanguage:True config.defaultLanguage:ChineseSimplified"));
}

TEST_F(LanguageTest, MissingSettingsKeepChineseSimplifiedAndSetLanguageDoesNothing) {
    res.texts.erase("LanguageConfig");
    // The system language differs from the expected result, which shows that it is not consulted
    // without settings.
    engine::Application::systemLanguage = "English";
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::ChineseSimplified);
    // Without settings there is no list of existing languages, so the switch is refused.
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::ChineseSimplified);
}

TEST_F(LanguageTest, PlaceholdersAreReplacedOnceAndAbsentArgumentsStay) {
    // The argument 3 fills {0}, while the absent second argument leaves {1} visible in the result.
    EXPECT_EQ(LanguageManager::GetContentByKey("default/Hello", {"3", std::nullopt}), "你好3，{1}");
    // An argument that itself looks like a placeholder is not replaced again.
    EXPECT_EQ(LanguageManager::GetContent("default", "Hello", {"{1}", "x"}), "你好{1}，x");
    // Here the module is given in its table form, with an underscore. A full key would be
    // FontData/Font/Title.
    EXPECT_EQ(LanguageManager::GetContent("FontData_Font", "Title"), "标题");
}

TEST_F(LanguageTest, ModuleTableIsLoadedOnceAndCountedUntilRelease) {
    // The last slash separates module and key: FontData/Font is the module, Normal the key.
    // Slashes in the module become underscores in the table's name.
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "NormalFont");
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Title"), "标题");
    EXPECT_EQ(res.loads["LangData_ChineseSimplified_FontData_Font"], 1);
    // Counts loads, not lookups: two keys were read from the table, but it was loaded once.
    EXPECT_EQ(LanguageManager::loadTextFileTimesDic["LangData_ChineseSimplified_FontData_Font"], 1);
    LanguageManager::Release();
    EXPECT_EQ(res.releases["LangData_ChineseSimplified_FontData_Font"], 1);
    EXPECT_TRUE(LanguageManager::loadTextFileTimesDic.empty());
    // After a release the manager counts as not initialised, and its next use sets it up again.
    EXPECT_FALSE(LanguageManager::IsInit());
}

TEST_F(LanguageTest, MissingKeyIsReportedOnceAndNotReloaded) {
    // A key absent from an existing table gives an empty text. It may be asked for again in every
    // frame, so the miss is remembered: five lookups cause one load and one error.
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Nope"), "");
    EXPECT_EQ(res.loads["LangData_ChineseSimplified_FontData_Font"], 1);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"LanguageManager => Error : no find key :FontData/Font/Nope"}));
}

TEST_F(LanguageTest, MalformedKeysAreReported) {
    EXPECT_EQ(LanguageManager::GetContentByKey("NoSlash"), "");
    EXPECT_TRUE(log.Contains("LanguageManager => Error : Format is error :NoSlash"));
    EXPECT_EQ(LanguageManager::GetContentByKey(""), "");
    EXPECT_TRUE(log.Contains("LanguageManager =>Error : key is null :"));
}

TEST_F(LanguageTest, MissingTableIsReportedAndTriedAgainLater) {
    // A missing table gives no value at all, unlike a missing key, which gives an empty text. Two
    // errors follow, one from the loading and one from the lookup.
    EXPECT_EQ(LanguageManager::GetContentByKey("Nope/Key"), std::nullopt);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Error： no Language file ：LangData_ChineseSimplified_Nope");
    EXPECT_EQ(errors[1].rfind("多语言获取错误!Nope/Key\n", 0), 0u);
    res.texts["LangData_ChineseSimplified_Nope"] = Table({{"Key", "found"}});
    // The failed load is not remembered, so the same key works once the table exists.
    EXPECT_EQ(LanguageManager::GetContentByKey("Nope/Key"), "found");
}

TEST_F(LanguageTest, MalformedTableIsReportedOnceAndItsReferenceGivenBack) {
    // The type row names an unknown type, so the table is found and loaded but cannot be parsed.
    res.texts["LangData_ChineseSimplified_Bad"] = "key\tvalue\ntype\tNoSuchType\tString\n";
    EXPECT_EQ(LanguageManager::GetContentByKey("Bad/A"), std::nullopt);
    // A malformed table is remembered, unlike a missing one: asking for another of its keys
    // neither loads it again nor reports it again.
    EXPECT_EQ(LanguageManager::GetContentByKey("Bad/B"), std::nullopt);
    EXPECT_EQ(res.loads["LangData_ChineseSimplified_Bad"], 1);
    // The reference taken by the load has to be returned even though parsing failed.
    EXPECT_EQ(res.releases["LangData_ChineseSimplified_Bad"], 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "NormalFont");  // others still work
}

TEST_F(LanguageTest, SetLanguageSwitchesEmptiesCacheAndNotifiesOnlyOnChange) {
    std::vector<SystemLanguage> notified;
    LanguageManager::OnChangeLanguage.Add(&notified, [&](SystemLanguage l) {
        // The new language is current while listeners run.
        EXPECT_EQ(LanguageManager::CurrentLanguage(), l);
        notified.push_back(l);
    });
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "NormalFont");
    // Choosing the current language again is logged but does not call the listeners.
    LanguageManager::SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(log.Contains("切换语言：ChineseSimplified"));
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(notified, (std::vector<SystemLanguage>{SystemLanguage::English}));
    // The same key was cached as NormalFont above, so this result shows that the switch emptied
    // the cache.
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "EnglishFont");
    // French is not in the settings' list, so the switch is refused and English stays current.
    LanguageManager::SetLanguage(SystemLanguage::French);
    EXPECT_TRUE(log.Contains("当前语言不存在 French"));
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
}

TEST_F(LanguageTest, ChosenLanguageSurvivesARelease) {
    LanguageManager::SetLanguage(SystemLanguage::English);
    LanguageManager::Release();
    // Setting up again from the settings would give ChineseSimplified. The earlier choice has to
    // win over them.
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "EnglishFont");
}

TEST_F(LanguageTest, CachedTextsAreNotOverwrittenByALaterModuleLoad) {
    LanguageManager::Init();
    // The cache uses the full key, module included. Looking up Normal below loads the whole table,
    // which has its own text for Title, and the entry already cached must win.
    LanguageManager::s_languageDataDict["FontData/Font/Title"] = "cached";
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "NormalFont");
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Title"), "cached");
}

TEST_F(LanguageTest, DevelopersSeeTextsInBracketsWhenAsked) {
    engine::GameObject* go = engine::GameObject::Create("App");
    go->SetActive(false);  // no start-up
    auto* app = go->AddComponent<ApplicationManager>();
    // The manager finds the mode and the display switch through this instance.
    ApplicationManager::SetInstance(app);
    app->m_AppMode = AppMode::Developing;
    app->showLanguageValue = true;
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "[NormalFont]");
    app->m_AppMode = AppMode::Release;
    // The same key comes back without brackets, so they are added when a text is handed out and
    // are not stored in the cache.
    EXPECT_EQ(LanguageManager::GetContentByKey("FontData/Font/Normal"), "NormalFont");
    // The instance is global, so it is cleared to keep later tests from seeing this object.
    ApplicationManager::SetInstance(nullptr);
}

TEST_F(LanguageTest, ChineseLanguagesAreRecognised) {
    EXPECT_TRUE(LanguageManager::CurrentLanguageIsChinese());
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_FALSE(LanguageManager::CurrentLanguageIsChinese());
    EXPECT_EQ(LanguageManager::GetLanguageDataName(SystemLanguage::ChineseSimplified, "FontData/Font"),
              "LangData_ChineseSimplified_FontData_Font");
}
