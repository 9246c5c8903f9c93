/*
 * Checks that label components show the text and font of the current language, follow each switch,
 * and give back the fonts they hold. The fixture supplies language tables and registers a counting
 * font shelf as the loader, so a test can compare reference counts after every step. Components
 * are added and configured first; a frame must then run before the label shows anything from the
 * tables. LanguageManager and the isPlaying flag are global, which is why the fixture resets or
 * restores them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "TextResources.h"
#include "app/LanguageComponent.h"
#include "app/IFontLoader.h"
#include "app/LanguageManager.h"
#include "app/Upward.h"
#include "engine/AssetTypes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

using engine::SystemLanguage;

namespace {

// The resource service as the fonts see it: fonts it knows, with their
// reference counts; "Broken" throws as an unknown manifest name does.
class FontShelf : public IFontLoader {
public:
    // A name enters the map with its first load and stays there at 0 after the last release. An
    // empty map therefore means that nothing was loaded or released, which is more than balanced
    // counts.
    std::map<std::string, int> held;
    std::vector<std::string> known{"SimFont", "LatinFont"};
    std::shared_ptr<engine::Font> LoadFont(const std::string& name) override {
        if (name == "Broken") throw std::runtime_error("no manifest entry: Broken");
        if (std::find(known.begin(), known.end(), name) == known.end()) return nullptr;
        ++held[name];
        auto font = std::make_shared<engine::Font>();
        // The asset's name differs from the requested one, so a test can tell that the label took
        // its font from the loaded asset and not from the table text.
        font->SetName(name + "-asset");
        return font;
    }
    // Releasing a name that was not loaded creates an entry at -1, so a surplus release shows up
    // in the comparisons.
    void ReleaseFont(const std::string& name) override { --held[name]; }
};

class LanguageLabels : public ::testing::Test {
protected:
    void SetUp() override {
        m_playing = engine::Application::isPlaying;
        engine::Application::isPlaying = true;
        LanguageManager::ResetForTests();
        RegisterUpward<IFontLoader>(&fonts);
        res.texts["LanguageConfig"] =
            R"({"defaultLanguage":"ChineseSimplified","gameExistLanguages":["ChineseSimplified","ChineseTraditional","English"],"useSystemLanguage":false})";
        res.texts["LangData_ChineseSimplified_FontData_Font"] = "key\tvalue\nNormal\tSimFont\n";
        res.texts["LangData_English_FontData_Font"] = "key\tvalue\nNormal\tLatinFont\n";
        // The doubled backslash puts a backslash and an "n" in the table, because a real line
        // break would end the row. The label is expected to show a real line break.
        res.texts["LangData_ChineseSimplified_default"] = "key\tvalue\nHi\t你好\\n世界\n";
        res.texts["LangData_English_default"] = "key\tvalue\nHi\tHello\n";
        // This language has a text table but no font table, so only the label's text and the
        // chooser's font are checked after switching to it.
        res.texts["LangData_ChineseTraditional_default"] = "key\tvalue\nHi\t妳好\n";
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture and must be withdrawn before
        // the fixture is destroyed.
        RegisterUpward<IFontLoader>(nullptr);
        LanguageManager::ResetForTests();
        engine::Application::isPlaying = m_playing;
    }
    FontShelf fonts;
    TextResources res;
    bool m_playing = false;
};

}  // namespace

TEST_F(LanguageLabels, LabelsFollowTheLanguageUntilDestroyed) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    auto* label = go->AddComponent<LanguageComponent>();
    label->languageKey = "default/Hi";
    auto* font = go->AddComponent<LanguageFontComponent>();
    // The chooser sits on its own object and takes its font from the two names set below, not from
    // a font table.
    auto* chooser = engine::GameObject::Create("Other")->AddComponent<FontChooserComponent>();
    auto* otherText = chooser->gameObject()->AddComponent<engine::Text>();
    chooser->m_Simplified = "Simplified";
    chooser->m_Traditional = "Traditional";
    engine::Engine::RunFrame(0.02f);
    (void)font;
    EXPECT_EQ(text->text(), "你好\n世界");
    EXPECT_EQ(text->font(), "SimFont-asset");
    EXPECT_EQ(otherText->font(), "Simplified");
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->font(), "LatinFont-asset");
    LanguageManager::SetLanguage(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(otherText->font(), "Traditional");
    EXPECT_EQ(text->text(), "妳好");
    engine::GameObject::DestroyImmediate(go);
    LanguageManager::SetLanguage(SystemLanguage::English);  // no listener left on the destroyed label
    // The one listener left belongs to the chooser on the other object; both components of the
    // destroyed label have removed theirs.
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 1u);
}

TEST_F(LanguageLabels, FontComponentHoldsOneReferenceToTheFontItShows) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    auto* font = go->AddComponent<LanguageFontComponent>();
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(font->heldFont(), "SimFont");
    EXPECT_EQ(fonts.held, (std::map<std::string, int>{{"SimFont", 1}}));
    LanguageManager::SetLanguage(SystemLanguage::English);
    // A switch gives the old font back and takes the new one: SimFont goes from 1 to 0 and
    // LatinFont from nothing to 1.
    EXPECT_EQ(fonts.held, (std::map<std::string, int>{{"SimFont", 0}, {"LatinFont", 1}}));
    font->ResetLanguage();  // the same font again: still one reference
    EXPECT_EQ(fonts.held, (std::map<std::string, int>{{"SimFont", 0}, {"LatinFont", 1}}));
    EXPECT_EQ(text->font(), "LatinFont-asset");
    engine::GameObject::DestroyImmediate(go);
    EXPECT_EQ(fonts.held, (std::map<std::string, int>{{"SimFont", 0}, {"LatinFont", 0}}));
}

TEST_F(LanguageLabels, FontThatCannotBeLoadedKeepsTheLabelsFont) {
    // An unknown font comes back as null and is passed over silently. A loader that throws is
    // caught and logged once, with the key and the exception's text.
    struct Case {
        const char* fontName;  // the text of the key
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"Missing", {}},
        {"Broken", {"设置语言出错！m_text：FontData/Font/Normal\nno manifest entry: Broken"}},
    };
    for (const Case& c : cases) {
        // Without the reset, the second case would still get the font name cached from the first
        // case's table.
        LanguageManager::ResetForTests();
        res.texts["LangData_ChineseSimplified_FontData_Font"] = std::string("key\tvalue\nNormal\t") + c.fontName + "\n";
        engine::GameObject* go = engine::GameObject::Create("Label");
        auto* text = go->AddComponent<engine::Text>();
        text->SetFont("Before");
        go->AddComponent<LanguageFontComponent>();
        testsupport::LogCapture log;
        engine::Engine::RunFrame(0.02f);
        EXPECT_EQ(text->font(), "Before") << c.fontName;
        EXPECT_EQ(log.Errors(), c.errors) << c.fontName;
        engine::GameObject::DestroyImmediate(go);
        // Nothing was acquired, so nothing may be released either: the map must be empty, not
        // merely back at 0.
        EXPECT_TRUE(fonts.held.empty()) << c.fontName;
    }
}

TEST_F(LanguageLabels, FontWithoutAResourceServiceChangesNothing) {
    RegisterUpward<IFontLoader>(nullptr);
    engine::GameObject* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    go->AddComponent<LanguageFontComponent>();
    testsupport::LogCapture log;
    engine::Engine::RunFrame(0.02f);
    // A new Text starts with Arial, so this shows that the font was left alone.
    EXPECT_EQ(text->font(), "Arial");
    EXPECT_TRUE(log.Contains("IFontLoader"));
    engine::GameObject::DestroyImmediate(go);
}
