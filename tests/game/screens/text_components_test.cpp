#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/TextTool.h"
#include "game/screens/TextTrim.h"
#include "support/LogCapture.h"

namespace {

// A text of font size 10 in a rect `width` wide (wide characters advance 10).
template <class T>
T* MakeText(const std::string& text, float width, engine::TextAnchor anchor = engine::TextAnchor::UpperLeft) {
    auto* go = engine::GameObject::Create("Label");
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->m_sizeDelta = {width, 100};
    T* label = go->template AddComponent<T>();
    label->m_fontSize = 10;
    label->m_alignment = anchor;
    label->SetText(text);
    return label;
}

}  // namespace

TEST(TextTrim, ReBreaksUntilNoLineStartsWithAMark) {
    struct Case {
        const char* text;
        const char* settled;
    };
    const Case cases[] = {
        {"一二三，四", "一二\n三，四"},       // the character before the mark moves down with it
        {"一二\n，三", "一二，三"},          // a mark after a hard break moves up
        {"一二三四五六", "一二三四五六"},    // nothing to do
        {"，一二三", "，一二三"},            // a leading mark of the text stays
        {"一二三\n", "一二三\n"},            // an empty last line after a final line feed
    };
    for (const auto& c : cases) {
        TextTrim* label = MakeText<TextTrim>(c.text, 30);
        engine::Engine::RunFrames(10, 0.02f);
        EXPECT_EQ(label->text(), c.settled) << c.text;
        for (size_t i = 1; i < label->cachedTextGenerator().lines().size(); ++i) {
            const int start = label->cachedTextGenerator().lines()[i].startCharIdx;
            const std::u32string chars = engine::ToCodePoints(label->text());
            if (start < static_cast<int>(chars.size())) {
                EXPECT_FALSE(TextTrim::charset.contains(chars[size_t(start)])) << c.text << " line " << i;
            }
        }
        engine::GameObject::DestroyImmediate(label->gameObject());
    }
}

TEST(TextTrim, ATextThatNeverSettlesStopsAfterTheCap) {
    testsupport::LogCapture log;
    // One wide character per line: the re-break swings between two texts.
    TextTrim* label = MakeText<TextTrim>("一，", 10);
    engine::Engine::RunFrames(200, 0.02f);
    const int builds = label->meshBuildCount();
    EXPECT_LE(builds, TextTrim::c_maxPasses + 2);
    engine::Engine::RunFrames(50, 0.02f);
    EXPECT_EQ(label->meshBuildCount(), builds);
    EXPECT_TRUE(log.Contains("TextTrim: the text does not settle"));
    // A new text from outside is worked on again.
    static_cast<engine::RectTransform*>(label->transform())->m_sizeDelta = {30, 100};
    label->SetText("一二三，四");
    engine::Engine::RunFrames(10, 0.02f);
    EXPECT_EQ(label->text(), "一二\n三，四");
}

TEST(TextTool, MovesTheCharacterBeforeALeadingMarkDown) {
    // Centred: "一二三" fills the first line, "，" starts the second.
    engine::Text* label = MakeText<engine::Text>("一二三，", 30, engine::TextAnchor::UpperCenter);
    label->gameObject()->AddComponent<TextTool>();
    label->Rebuild();
    const auto& chars = TextTool::characters;
    ASSERT_EQ(chars.size(), 4u);
    const float top = label->cachedTextGenerator().lines()[0].topY;
    const float second = label->cachedTextGenerator().lines()[1].topY;
    // Both lines are shifted by half the moved character's width.
    EXPECT_FLOAT_EQ(chars[0].cursorPos.x, -10);
    EXPECT_FLOAT_EQ(chars[1].cursorPos.x, 0);
    EXPECT_FLOAT_EQ(chars[0].cursorPos.y, top);
    EXPECT_FLOAT_EQ(chars[2].cursorPos.x, -10);
    EXPECT_FLOAT_EQ(chars[2].cursorPos.y, second);
    EXPECT_FLOAT_EQ(chars[3].cursorPos.x, 0);
    // The mesh moved with the records: six vertices per character.
    ASSERT_EQ(label->mesh().size(), 24u);
    EXPECT_FLOAT_EQ(label->mesh()[12].position.x, -10);
    EXPECT_FLOAT_EQ(label->mesh()[12].position.y, second);
    EXPECT_FLOAT_EQ(label->mesh()[18].position.x, 0);
    EXPECT_FLOAT_EQ(label->mesh()[0].position.x, -10);
    // The text itself is not changed.
    EXPECT_EQ(label->text(), "一二三，");
}

TEST(TextTool, LeavesATextWithoutLeadingMarksAsBuilt) {
    const char* texts[] = {"，一二", "一二三四五", "一二\n三"};
    for (const char* t : texts) {
        engine::Text* plain = MakeText<engine::Text>(t, 30);
        plain->Rebuild();
        engine::Text* label = MakeText<engine::Text>(t, 30);
        label->gameObject()->AddComponent<TextTool>();
        label->Rebuild();
        ASSERT_EQ(label->mesh().size(), plain->mesh().size()) << t;
        for (size_t v = 0; v < plain->mesh().size(); ++v) {
            EXPECT_FLOAT_EQ(label->mesh()[v].position.x, plain->mesh()[v].position.x) << t << " vertex " << v;
            EXPECT_FLOAT_EQ(label->mesh()[v].position.y, plain->mesh()[v].position.y) << t << " vertex " << v;
        }
    }
}
