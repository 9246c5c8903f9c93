/*
 * Checks copying and pasting through the static clipboard manager, then through a component built
 * from a scene description. The clipboard is static engine state, so the tests set or overwrite it
 * before they compare. The component finds its label by a path in the description, and Paste
 * writes the clipboard text to that label.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ClipboardManager.h"
#include "app/ClipboardTest.h"
#include "engine/Clipboard.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

namespace {

TEST(ClipboardManager, CopiesAndReadsTheClipboard) {
    testsupport::LogCapture log;
    ClipboardManager::ToClipboard("1111111111");
    EXPECT_EQ(ClipboardManager::GetClipboard(), "1111111111");
    EXPECT_EQ(log.Of(engine::LogType::Warning), (std::vector<std::string>{"===ToClipboard====1111111111"}));
}

TEST(ClipboardManager, WithoutAnActivityTheClipboardStays) {
    engine::Clipboard::systemCopyBuffer = "before";
    auto saved = engine::AndroidPlayer::currentActivity;
    engine::AndroidPlayer::currentActivity.reset();
    testsupport::LogCapture log;
    ClipboardManager::ToClipboard("after");
    // Put back before the expectations, so the tests that follow have an activity even if one of
    // these fails.
    engine::AndroidPlayer::currentActivity = saved;
    EXPECT_EQ(ClipboardManager::GetClipboard(), "before");
    // The line is logged although nothing was copied, so it is no sign of success.
    EXPECT_TRUE(log.Contains("===ToClipboard====after"));
}

}  // namespace

namespace {

class ClipboardComponent : public ::testing::Test {
protected:
    void TearDown() override { engine::Engine::Reset(); }
    // The path goes into the JSON unescaped, so it must hold no quotes or backslashes. It leads
    // from Root, as in "Panel/Label".
    static engine::GameObject* Build(const std::string& textPath) {
        return engine::GameObject::CreateFromDescription(nlohmann::json::parse(R"({"name": "Root", "children": [
            {"name": "Panel", "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
            {"name": "Tester", "components": [{"type": "ClipboardTest", "values": {"text": ")" + textPath + R"("}}]}]})"));
    }
};

TEST_F(ClipboardComponent, CopyThenPasteShowsTheClipboardOnTheLabel) {
    engine::GameObject* root = Build("Panel/Label");
    auto* tester = root->transform()->Find("Tester")->gameObject()->GetComponent<ClipboardTest>();
    auto* label = root->transform()->Find("Panel/Label")->gameObject()->GetComponent<engine::Text>();
    ASSERT_NE(tester, nullptr);
    EXPECT_EQ(tester->text.get(), label);
    engine::Clipboard::systemCopyBuffer = "old";
    tester->Copy();
    EXPECT_EQ(engine::Clipboard::systemCopyBuffer, "1111111111");
    // Set directly, so Paste has to read the clipboard now instead of repeating what Copy stored.
    engine::Clipboard::systemCopyBuffer = "粘贴";
    tester->Paste();
    EXPECT_EQ(label->text(), "粘贴");
}

TEST_F(ClipboardComponent, PasteWithoutALabelLogsAndChangesNothing) {
    // Capturing starts before Build, because the first error is logged while the scene is built
    // and only the second comes from Paste.
    testsupport::LogCapture log;
    engine::GameObject* root = Build("Panel");  // an object without a label
    auto* tester = root->transform()->Find("Tester")->gameObject()->GetComponent<ClipboardTest>();
    tester->Paste();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"ClipboardTest: no text label at Panel",
                                                      "ClipboardTest: no text label on Tester"}));
}

}  // namespace
