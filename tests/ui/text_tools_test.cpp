#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/MaskWord.h"
#include "ui/RandomString.h"
#include "ui/UITextStyleManager.h"
#include "ui/UIWindowBase.h"

using namespace uifw;
using engine::SystemLanguage;

namespace {

class TextTools : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Write("Data/Words/Bad.txt", "foo,bar");
        Write("Data/Words/First.txt", "red,blue");
        Write("Data/Words/Second.txt", "cat,dog");
        Write("UI/TitleFont.asset", R"({"assets": [{"type": "Font"}]})");
        Add("Form", Window("Form", "UIWindowBase", "Normal",
                           {Node("Field", {Rt(0, 0, 600, 100), C("Image"), C("InputField"),
                                           C("MaskWord", {{"textName", "Bad"}})})},
                           {"Field"}));
        Write("UI/UITextStyleConfig.json",
              R"({"Title": {"ChineseSimplified": {"fontName": "TitleFont", "fontSize": 40, "alignment": "MiddleCenter",
                   "lineSpacing": 1.5}, "English": {"fontName": "NoFont", "fontSize": 30}}})");
        Reload();
        UIManager::Init();
        UITextStyleManager::styleDataDic.clear();
    }
    void TearDown() override {
        UITextStyleManager::styleDataDic.clear();
        UiFixture::TearDown();
    }
};

}  // namespace

TEST_F(TextTools, StylesApplyByNameAndLanguageAndReportWhatIsMissing) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    auto* text = go->AddComponent<engine::Text>();
    UITextStyleManager::SetText(text, "Title", SystemLanguage::ChineseSimplified);  // not loaded yet: nothing
    EXPECT_EQ(text->fontSize(), 14);
    UITextStyleManager::Init();
    UITextStyleManager::SetText(text, "Nope", SystemLanguage::ChineseSimplified);
    EXPECT_TRUE(m_log.Errors().empty());
    UITextStyleManager::SetText(text, "Title", SystemLanguage::ChineseSimplified);
    EXPECT_EQ(text->fontSize(), 40);
    EXPECT_EQ(text->font(), "TitleFont");
    EXPECT_EQ(text->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(text->m_lineSpacing, 1.5f);
    UITextStyleManager::SetText(text, "Title", SystemLanguage::English);
    EXPECT_EQ(text->fontSize(), 30);  // applied without the font
    EXPECT_EQ(text->font(), "TitleFont");
    EXPECT_TRUE(m_log.Contains("dont find font :NoFont"));
    EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Nope", SystemLanguage::English));
    EXPECT_TRUE(m_log.Contains("no TextStyleData name：Nope"));
    EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Title", SystemLanguage::French));
    EXPECT_TRUE(m_log.Contains("no TextStyleData language：French"));
}

TEST_F(TextTools, MaskWordClearsATypedSensitiveWordWhileTheLanguageIsChinese) {
    UIWindowBase* form = UIManager::OpenUIWindow("Form");
    Frames(1);
    auto* mask = form->GetChildObject("Field")->GetComponent<MaskWord>();
    std::vector<bool> told;
    mask->Init(CallBack<bool>::Bind(&told, [&](bool b) { told.push_back(b); }));
    engine::EventSystem::ClickAt("UIManager/Canvas/Normal/Form/Field");
    engine::EventSystem::InjectText("xxba");
    EXPECT_EQ(form->GetInputField("Field")->text(), "xxba");
    engine::EventSystem::InjectText("r");  // the word is complete inside other letters
    EXPECT_EQ(form->GetInputField("Field")->text(), "");
    EXPECT_EQ(told, (std::vector<bool>{true}));
    EXPECT_TRUE(m_log.Contains("包含敏感词汇:bar,需要进行替换"));
    LanguageManager::SetLanguage(SystemLanguage::English);
    engine::EventSystem::InjectText("bar");
    EXPECT_EQ(form->GetInputField("Field")->text(), "bar");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(TextTools, RandomTextTakesAWordOfEachListAndTheAdditions) {
    auto* r = engine::GameObject::Create("R")->AddComponent<RandomString>();
    r->Init({"First", "Second"}, ',');
    const std::vector<std::string> additions{"-", "NoValue"};
    for (int i = 0; i < 10; ++i) {
        std::string s = r->GetRandomResult({"First", "Second"}, &additions).value();
        const size_t dash = s.find('-');
        ASSERT_NE(dash, std::string::npos) << s;
        const std::string a = s.substr(0, dash), b = s.substr(dash + 1);
        EXPECT_TRUE(a == "red" || a == "blue") << s;
        EXPECT_TRUE(b == "cat" || b == "dog") << s;
    }
    EXPECT_THROW(r->Init({"First", "First"}, ','), std::invalid_argument);
}

#include "engine/ui/RectTransform.h"
#include "ui/TextPro.h"

TEST(TextPro, AlignTagsAreRemovedAndATagAtTheVeryEndStays) {
    std::vector<AlignData> records;
    EXPECT_EQ(TextPro::StripAlignTags("<align=\"right\">ab<align=\"left\">", records), "ab<align=\"left\">");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].alignType, AlignType::Right);
    EXPECT_EQ(records[0].startCharIndex, 0);
}

TEST(TextPro, TwoTagsInOneLineKeepTheFirstAndShiftTheLine) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    go->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 100});
    auto* t = go->AddComponent<TextPro>();
    t->SetFontSize(20);
    t->m_horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    t->SetText("<align=\"right\">ab<align=\"center\">cd\n<align=\"left\">ef");
    auto records = t->AlignRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].alignType, AlignType::Right);
    EXPECT_EQ(records[0].lineIndex, 0);
    EXPECT_EQ(records[1].lineIndex, 1);
    auto shifts = t->LineShifts();
    ASSERT_EQ(shifts.size(), 2u);
    EXPECT_FLOAT_EQ(shifts[0], 200 - 40);  // four narrow characters of 10, right edge to the label's
    EXPECT_FLOAT_EQ(shifts[1], 0);         // already left
    EXPECT_EQ(t->text().substr(0, 15), "<align=\"right\">");  // the label keeps its tags
}

TEST(TextVirtical, LinesBecomeColumnsFromTheRightEdge) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    go->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
    auto* t = go->AddComponent<TextVirtical>();
    t->SetFontSize(20);
    t->m_horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    t->SetText("abc\ndef");
    auto c = t->CharacterCentres();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], (std::vector<engine::Vector2>{{40, 40}, {40, 20}, {40, 0}}));
    EXPECT_EQ(c[1], (std::vector<engine::Vector2>{{20, 40}, {20, 20}, {20, 0}}));
}
