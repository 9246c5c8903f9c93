#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/LanguageComponent.h"
#include "app/LanguageManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"

using engine::SystemLanguage;

namespace {

class LanguageLabels : public ::testing::Test {
protected:
    void SetUp() override {
        m_playing = engine::Application::isPlaying;
        engine::Application::isPlaying = true;
        LanguageManager::ResetForTests();
        res.texts["LanguageConfig"] =
            R"({"defaultLanguage":"ChineseSimplified","gameExistLanguages":["ChineseSimplified","ChineseTraditional","English"],"useSystemLanguage":false})";
        res.texts["LangData_ChineseSimplified_FontData_Font"] = "key\tvalue\nNormal\tSimFont\n";
        res.texts["LangData_English_FontData_Font"] = "key\tvalue\nNormal\tLatinFont\n";
        res.texts["LangData_ChineseSimplified_default"] = "key\tvalue\nHi\t你好\\n世界\n";
        res.texts["LangData_English_default"] = "key\tvalue\nHi\tHello\n";
        res.texts["LangData_ChineseTraditional_default"] = "key\tvalue\nHi\t妳好\n";
    }
    void TearDown() override {
        LanguageManager::ResetForTests();
        engine::Application::isPlaying = m_playing;
    }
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
    auto* chooser = engine::GameObject::Create("Other")->AddComponent<FontChooserComponent>();
    auto* otherText = chooser->gameObject()->AddComponent<engine::Text>();
    chooser->m_Simplified = "Simplified";
    chooser->m_Traditional = "Traditional";
    engine::Engine::RunFrame(0.02f);
    (void)font;
    EXPECT_EQ(text->text(), "你好\n世界");
    EXPECT_EQ(text->font(), "SimFont");
    EXPECT_EQ(otherText->font(), "Simplified");
    LanguageManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_EQ(text->font(), "LatinFont");
    LanguageManager::SetLanguage(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(otherText->font(), "Traditional");
    EXPECT_EQ(text->text(), "妳好");
    engine::GameObject::DestroyImmediate(go);
    LanguageManager::SetLanguage(SystemLanguage::English);  // no listener left on the destroyed label
    EXPECT_EQ(LanguageManager::OnChangeLanguage.Count(), 1u);
}
