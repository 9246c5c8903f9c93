/*
 * Tests the text helpers: styles chosen by name and language, a filter for sensitive words, random
 * text from word lists, and labels with alignment tags or vertical columns. The first three run in
 * a fixture that writes their data files and resets the static style table. The label tests need
 * no window; they build a label, lay it out and compare the positions of its character quads with
 * worked numbers.
 */
#include <algorithm>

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

// The word files are later named without folder or extension, as in "Bad" or "First". The English
// style names a font that does not exist, to reach the path where a style is applied without its
// font.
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
        // The table is static; styles left by another test would already apply in the check that
        // comes before Init.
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
    // SetText passes over an unknown name without an error, while GetTextStyleData, further down,
    // returns nothing and logs it.
    UITextStyleManager::SetText(text, "Nope", SystemLanguage::ChineseSimplified);
    EXPECT_TRUE(m_log.Errors().empty());
    UITextStyleManager::SetText(text, "Title", SystemLanguage::ChineseSimplified);
    EXPECT_EQ(text->fontSize(), 40);
    EXPECT_EQ(text->font(), "TitleFont");
    EXPECT_EQ(text->alignment(), engine::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(text->m_lineSpacing, 1.5f);
    UITextStyleManager::SetText(text, "Title", SystemLanguage::English);
    EXPECT_EQ(text->fontSize(), 30);  // applied without the font
    // A font that cannot be found leaves the earlier one in place, while the size of the same
    // style is still taken over.
    EXPECT_EQ(text->font(), "TitleFont");
    EXPECT_TRUE(m_log.Contains("dont find font :NoFont"));
    EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Nope", SystemLanguage::English));
    EXPECT_TRUE(m_log.Contains("no TextStyleData name：Nope"));
    // The name exists here and just the language is missing, which has a message of its own.
    EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Title", SystemLanguage::French));
    EXPECT_TRUE(m_log.Contains("no TextStyleData language：French"));
}

TEST_F(TextTools, MaskWordClearsATypedSensitiveWordWhileTheLanguageIsChinese) {
    UIWindowBase* form = UIManager::OpenUIWindow("Form");
    Frames(1);
    auto* mask = form->GetChildObject("Field")->GetComponent<MaskWord>();
    std::vector<bool> told;
    mask->Init(CallBack<bool>::Bind(&told, [&](bool b) { told.push_back(b); }));
    // The click gives the field the focus, so that the injected text goes into it.
    engine::EventSystem::ClickAt("UIManager/Canvas/Normal/Form/Field");
    engine::EventSystem::InjectText("xxba");
    EXPECT_EQ(form->GetInputField("Field")->text(), "xxba");
    engine::EventSystem::InjectText("r");  // the word is complete inside other letters
    // The whole field is emptied, not just the matched word: "xxbar" becomes "" and the leading
    // letters go too.
    EXPECT_EQ(form->GetInputField("Field")->text(), "");
    EXPECT_EQ(told, (std::vector<bool>{true}));
    EXPECT_TRUE(m_log.Contains("包含敏感词汇:bar,需要进行替换"));
    LanguageManager::SetLanguage(SystemLanguage::English);
    // The same word stays under English, and the callback is not called again.
    engine::EventSystem::InjectText("bar");
    EXPECT_EQ(form->GetInputField("Field")->text(), "bar");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(TextTools, RandomTextTakesAWordOfEachListAndTheAdditions) {
    auto* r = engine::GameObject::Create("R")->AddComponent<RandomString>();
    r->Init({"First", "Second"}, ',');
    const std::vector<std::string> additions{"-", "NoValue"};
    // The pick is random, so the checks accept either word of a list and are repeated over ten
    // draws.
    for (int i = 0; i < 10; ++i) {
        // An addition follows the word of the same index, and "NoValue" stands for no addition:
        // red, "-", cat, nothing gives "red-cat".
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
    // The first tag is cut out and recorded. The second has no character after it to align, so it
    // stays as plain text and gets no record.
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
    // With overflow a line ends at a newline alone, so the width of the label cannot add lines.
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
    // The label reaches from -50 to 50. Half a character of 10 in from the top right corner gives
    // (40, 40); each next character lies 20 lower, and the second line starts 20 further left.
    EXPECT_EQ(c[0], (std::vector<engine::Vector2>{{40, 40}, {40, 20}, {40, 0}}));
    EXPECT_EQ(c[1], (std::vector<engine::Vector2>{{20, 40}, {20, 20}, {20, 0}}));
}

namespace {

// The quad of character k in a mesh: left, right, bottom, top.
struct Quad {
    float x0, x1, y0, y1;
};
// A character takes six vertices, two triangles, so its quad is the bounding box of that group.
// The extremes start at opposite ends so that the first vertex replaces them. The mesh must hold
// at least (k + 1) × 6 vertices; k counts newlines as well.
Quad QuadOf(const std::vector<engine::UIVertex>& mesh, size_t k) {
    Quad q{1e9f, -1e9f, 1e9f, -1e9f};
    for (size_t v = k * 6; v < k * 6 + 6; ++v) {
        q.x0 = std::min(q.x0, mesh[v].position.x);
        q.x1 = std::max(q.x1, mesh[v].position.x);
        q.y0 = std::min(q.y0, mesh[v].position.y);
        q.y1 = std::max(q.y1, mesh[v].position.y);
    }
    return q;
}

// Makes a label that does not wrap, without building its mesh; tests that read the mesh call
// Rebuild first. At the default size of 20 a narrow character is 10 wide, which the expected
// positions rely on.
template <class T>
T* Label(engine::Vector2 size, const std::string& text, int fontSize = 20) {
    engine::GameObject* go = engine::GameObject::Create("Label");
    go->AddComponent<engine::RectTransform>()->SetSizeDelta(size);
    auto* t = go->AddComponent<T>();
    t->SetFontSize(fontSize);
    t->m_horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    t->SetText(text);
    return t;
}

}  // namespace

// Right: a line of 40 starts at 100 − 40 = 60, one of 20 at 80. Centre from the upper left: the
// line runs from -100 to -60, so it moves by (100 + 60) / 2 + 60 = 140 and starts at 40. From the
// upper centre it runs from -20 to 20, and (20 + 20) / 2 − 20 = 0 leaves it in place.
TEST(TextPro, TheMeshMovesEachTaggedLineAndTheTagsTakeNoRoom) {
    struct Case {
        std::string text;
        engine::TextAnchor alignment;
        std::vector<float> lineLeft;  // x of each line's first quad after the move
    };
    // 200 wide (x from -100), font 20: narrow characters 10 wide.
    const std::vector<Case> cases = {
        {"<align=\"right\">abcd", engine::TextAnchor::UpperLeft, {60}},
        {"ab\n<align=\"right\">cd", engine::TextAnchor::UpperLeft, {-100, 80}},
        {"<align=\"left\">abcd", engine::TextAnchor::UpperRight, {-100}},
        {"<align=\"left\">abcd\nef", engine::TextAnchor::UpperCenter, {-100, -10}},
        // Centre: (|Lx| + |Rx|) / 2 − Rx; a line across the origin stays.
        {"<align=\"center\">abcd", engine::TextAnchor::UpperLeft, {40}},
        {"<align=\"center\">abcd", engine::TextAnchor::UpperCenter, {-20}},
        // Two tags in one line: the first wins.
        {"<align=\"right\">ab<align=\"left\">cd", engine::TextAnchor::UpperLeft, {60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto* t = Label<TextPro>({200, 100}, c.text);
        t->SetAlignment(c.alignment);
        t->Rebuild();
        const auto& layout = t->cachedTextGenerator();
        ASSERT_EQ(layout.lines().size(), c.lineLeft.size());
        // Six vertices per character of the text without tags. A newline keeps its group, so
        // character indices of the layout can be used as quad indices below.
        EXPECT_EQ(t->mesh().size(), engine::ToCodePoints(t->plainText()).size() * 6);
        for (size_t i = 0; i < c.lineLeft.size(); ++i) {
            const size_t first = static_cast<size_t>(layout.lines()[i].startCharIdx);
            const Quad q = QuadOf(t->mesh(), first);
            EXPECT_FLOAT_EQ(q.x0, c.lineLeft[i]) << "line " << i;
            EXPECT_FLOAT_EQ(q.x1 - q.x0, 10) << "line " << i;  // moved, not stretched
        }
        engine::GameObject::DestroyImmediate(t->gameObject());
    }
}

TEST(TextPro, WithoutRichTextOrWithATrailingTagTheTextLaysOutAsWritten) {
    auto* plain = Label<TextPro>({200, 100}, "<align=\"right\">ab");
    plain->m_supportRichText = false;
    plain->Rebuild();
    // The tag has 15 characters and "ab" adds two, all of them laid out and none of them moved.
    EXPECT_EQ(plain->mesh().size(), 17u * 6);  // the tag is text
    EXPECT_FLOAT_EQ(QuadOf(plain->mesh(), 0).x0, -100);
    EXPECT_TRUE(plain->AlignRecords().empty());

    auto* trailing = Label<TextPro>({200, 100}, "ab<align=\"right\">");
    trailing->Rebuild();
    EXPECT_EQ(trailing->mesh().size(), 17u * 6);  // a tag at the very end stays in the text
    EXPECT_FLOAT_EQ(QuadOf(trailing->mesh(), 0).x0, -100);
    EXPECT_TRUE(trailing->AlignRecords().empty());
}

TEST(TextPro, ATaggedWrappedLineFindsItsLineInTheLayout) {
    // The label spans -25 to 25. "abc" and "de" alone fill its 50 units, so the space between them
    // pushes "de" onto a second line.
    auto* t = Label<TextPro>({50, 100}, "abc <align=\"right\">de");
    // Label switches wrapping off, so it is turned on again before the layout is built.
    t->m_horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    t->Rebuild();
    ASSERT_EQ(t->cachedTextGenerator().lineCount(), 2);
    const auto records = t->AlignRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].lineIndex, 1);
    EXPECT_EQ(records[0].lineStartCharIndex, 4);
    // In the text without the tag, "abc de", the second line covers characters 4 and 5; the end
    // index is one past the last.
    EXPECT_EQ(records[0].lineEndCharIndex, 6);
    EXPECT_FLOAT_EQ(QuadOf(t->mesh(), 4).x0, 5);  // "de" against the right edge at 25
    EXPECT_FLOAT_EQ(QuadOf(t->mesh(), 0).x0, -25);  // the first line stays
}

TEST(TextVirtical, TheMeshPutsEachLineInAColumnAndSwitchingOffRestoresIt) {
    auto* t = Label<TextVirtical>({100, 100}, "abc\ndef");
    t->Rebuild();
    // The characters of line 1 sit in the column at x = 20, going down from y = 40.
    for (size_t j = 0; j < 3; ++j) {
        // Quad 3 belongs to the newline, so the second line starts at quad 4.
        const Quad q = QuadOf(t->mesh(), 4 + j);
        EXPECT_FLOAT_EQ((q.x0 + q.x1) / 2, 20) << j;
        EXPECT_FLOAT_EQ((q.y0 + q.y1) / 2, 40 - 20.0f * float(j)) << j;
        // The characters keep their width of 10: they are moved into the column, not turned.
        EXPECT_FLOAT_EQ(q.x1 - q.x0, 10) << j;
    }
    EXPECT_FLOAT_EQ(t->lineSpace, 20);
    // Half the label's width less half the font size: 50 − 10.
    EXPECT_FLOAT_EQ(t->xOffset, 40);

    t->m_Virtical = false;
    // Setting the field alone does not touch the mesh; LateUpdate notices the change and lays the
    // label out again. "def" then starts at the left edge, -50.
    t->LateUpdate();
    EXPECT_FLOAT_EQ(QuadOf(t->mesh(), 4).x0, -50);  // laid out as a plain label again
    EXPECT_TRUE(t->CharacterCentres().empty());
    t->m_Virtical = true;
    // No Rebuild or LateUpdate comes before this call, so the centres are worked out from the
    // current field. The third character of the first line lies at 40 − 2 × 20 = 0.
    const auto centres = t->CharacterCentres();
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0][2], (engine::Vector2{40, 0}));
}

TEST(TextVirtical, AnOddFontSizeIsHalvedInWholeNumbersAndLineSpacingSpreadsTheColumns) {
    auto* t = Label<TextVirtical>({100, 60}, "a\nb", 15);
    t->m_lineSpacing = 2;
    // This call comes first because it also sets the offsets checked below; the label is never
    // rebuilt here.
    const auto centres = t->CharacterCentres();
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_FLOAT_EQ(t->xOffset, 43);  // 50 − 7
    // 15 / 2 is 7 in whole numbers, and half the height of 60 is 30, so 30 − 7 = 23.
    EXPECT_FLOAT_EQ(t->yOffset, 23);
    EXPECT_EQ(centres[0], (std::vector<engine::Vector2>{{43, 23}}));
    EXPECT_EQ(centres[1], (std::vector<engine::Vector2>{{13, 23}}));  // 43 − 2 × 15
}
