// The notice, the floating number and the confirm dialog of TipsHelper,
// opened from the shipped templates and driven on the virtual clock.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/MessageBoxWindow.h"
#include "game/screens/NumTipsWindow.h"
#include "game/screens/TipsHelper.h"

using namespace screenstest;

namespace {

class TipsWindowsTest : public ScreensFixture {
protected:
    static engine::GameObject* Find(UIWindowBase* w, const std::string& name) { return w->GetChildObject(name); }
    // Height of the part of the notice that rises. It can still be read after the window has
    // closed, because closed windows are kept for reuse.
    static float RootY(MessageTipsWindow* w) {
        return static_cast<engine::RectTransform*>(w->GetChildObject("Image_Dark")->transform())->m_anchoredPosition.y;
    }
    // Looks the name up with find, so a window that was never opened counts as 0 and the lookup
    // adds no entry to the manager's map.
    static int OpenCount(const std::string& name) {
        auto it = UIManager::s_UIs.find(name);
        return it == UIManager::s_UIs.end() ? 0 : static_cast<int>(it->second.size());
    }
};

}  // namespace

TEST_F(TipsWindowsTest, NoticeWithoutIconShowsThePlainLineRisesAndHoldsInputForItsTime) {
    TipsHelper::Instance()->Notice("金币不足", "", 0.75f);
    auto* w = UIManager::GetUI<MessageTipsWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Find(w, "Text_Notice")->activeSelf());
    EXPECT_FALSE(Find(w, "Node_Tips")->activeSelf());
    EXPECT_EQ(w->GetText("Text_Notice")->text(), "金币不足");
    EXPECT_FALSE(engine::EventSystem::IsEnabled());

    // 37 frames end just short of the 0.75 s asked for, so the window must still be open and input
    // still off.
    Frames(37, 0.02f);  // 0.74 s
    ASSERT_EQ(UIManager::GetUI<MessageTipsWindow>(), w);
    EXPECT_FALSE(engine::EventSystem::IsEnabled());
    EXPECT_GT(RootY(w), 170.0f);  // out-expo: nearly there
    Frames(2, 0.02f);             // 0.78 s
    EXPECT_EQ(UIManager::GetUI<MessageTipsWindow>(), nullptr);
    EXPECT_TRUE(engine::EventSystem::IsEnabled());
    // GetUI no longer answers the window, but w still points at the kept object, whose rise must
    // have ended exactly at its full height.
    EXPECT_FLOAT_EQ(RootY(w), MessageTipsWindow::c_riseHeight);
}

TEST_F(TipsWindowsTest, NoticeWithIconShowsTheIconGroup) {
    TipsHelper::Instance()->Notice("+100", "icon_coin", 2.15f);
    auto* w = UIManager::GetUI<MessageTipsWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Find(w, "Node_Tips")->activeSelf());
    EXPECT_FALSE(Find(w, "Text_Notice")->activeSelf());
    EXPECT_EQ(w->GetText("Text_Note")->text(), "+100");
    EXPECT_EQ(w->GetImage("Image_Icon")->sprite(), "icon_coin");
    EXPECT_EQ(m_log.Errors(), std::vector<std::string>{});
    // The two runs come to 2.2 s, past the 2.15 s this notice asked for.
    Frames(100, 0.02f);
    Frames(10, 0.02f);
    EXPECT_EQ(UIManager::GetUI<MessageTipsWindow>(), nullptr);
}

// Input is held by a count and not by a plain switch. The first notice closes after 0.75 s and
// takes the count from 2 to 1; the second, opened at 0.4 s, runs until about 1.15 s, and only its
// closing may switch input on again.
TEST_F(TipsWindowsTest, OverlappingNoticesKeepInputOffUntilTheLastCloses) {
    TipsHelper::Instance()->Notice("a", "", 0.75f);
    Frames(20, 0.02f);  // 0.4 s
    TipsHelper::Instance()->Notice("b", "", 0.75f);
    EXPECT_EQ(OpenCount("MessageTipsWindow"), 2);
    EXPECT_EQ(MessageTipsWindow::InputHolders(), 2);
    Frames(20, 0.02f);  // 0.8 s: the first has closed
    EXPECT_EQ(OpenCount("MessageTipsWindow"), 1);
    EXPECT_FALSE(engine::EventSystem::IsEnabled());
    Frames(20, 0.02f);  // 1.2 s: both closed
    EXPECT_EQ(OpenCount("MessageTipsWindow"), 0);
    EXPECT_TRUE(engine::EventSystem::IsEnabled());
    EXPECT_EQ(MessageTipsWindow::InputHolders(), 0);

    // The closed windows are reused, and the count starts again.
    TipsHelper::Instance()->Notice("c", "", 0.75f);
    // A count left above or below 0 by the earlier closings would show here, as input that stays
    // on during the notice or never comes back after it.
    EXPECT_FALSE(engine::EventSystem::IsEnabled());
    Frames(40, 0.02f);
    EXPECT_TRUE(engine::EventSystem::IsEnabled());
}

TEST_F(TipsWindowsTest, NumUpdateRisesFromThePositionAndCloses) {
    TipsHelper::Instance()->NumUpdate("+25", 120, -40);
    auto* w = UIManager::GetUI<NumTipsWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_TipText->text(), "+25");
    EXPECT_TRUE(engine::EventSystem::IsEnabled());  // a number does not block input
    auto* rt = static_cast<engine::RectTransform*>(w->m_TipText->gameObject()->transform());
    // One short frame is enough to tell the start: x is still the given 120, while y has already
    // left -40.
    Frames(1, 0.01f);
    EXPECT_NEAR(rt->m_anchoredPosition.x, 120.0f, 1e-3);
    EXPECT_GT(rt->m_anchoredPosition.y, -40.0f);
    // 0.01 s and 93 frames of 0.02 s make 1.87 s. By then the number has risen by 39, from -40 to
    // -1.
    Frames(93, 0.02f);  // 1.85 s and a frame
    EXPECT_EQ(UIManager::GetUI<NumTipsWindow>(), nullptr);
    EXPECT_NEAR(rt->m_anchoredPosition.y, -1.0f, 1e-3);
}

TEST_F(TipsWindowsTest, AlertConfirmRunsTheActionOnceAndCancelNever) {
    int confirmed = 0;
    TipsHelper::Instance()->Alert("确定要离开吗？", [&] { ++confirmed; });
    auto* box = UIManager::GetUI<MessageBoxWindow>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText("Text_Note")->text(), "确定要离开吗？");
    Frames(2);
    EXPECT_NE(Tap("PopUp/MessageBoxWindow/Image_Panel/Button_Confirm"), nullptr);
    Frames(30);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(UIManager::GetUI<MessageBoxWindow>(), nullptr);
    // The action must be dropped once it has run. The lambda refers to a local of this test, and a
    // kept one could also run from a later use of the box.
    EXPECT_FALSE(box->m_Callback);

    TipsHelper::Instance()->Alert("再来一次", [&] { ++confirmed; });
    Frames(2);
    EXPECT_NE(Tap("PopUp/MessageBoxWindow/Image_Panel/Button_Cancel"), nullptr);
    Frames(30);
    // The count is still 1: cancelling closes the box without running its action.
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(UIManager::GetUI<MessageBoxWindow>(), nullptr);

    // A box event without text leaves the text and the action as they were.
    TipsHelper::Instance()->Alert("第三次", [&] { confirmed += 10; });
    // Both arguments are empty, yet the open box must keep the text and the action of the third
    // alert.
    EventHelper::Emit(GameEvents::OpenMessageBox, std::string(), std::function<void()>());
    EXPECT_EQ(UIManager::GetUI<MessageBoxWindow>()->GetText("Text_Note")->text(), "第三次");
    Frames(2);
    EXPECT_NE(Tap("PopUp/MessageBoxWindow/Image_Panel/Button_Confirm"), nullptr);
    Frames(30);
    // The third action adds 10 where the earlier ones add 1, so 1 + 10 = 11 proves that this
    // action ran, and ran once.
    EXPECT_EQ(confirmed, 11);
}
