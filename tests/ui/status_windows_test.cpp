// The status machine and the window manager together: a switch closes the
// windows the old status opened, whatever happened to them meanwhile.

#include "TestWindows.h"
#include "UiFixture.h"
#include "app/ApplicationStatusManager.h"
#include "app/IApplicationStatus.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "ui/HoleImage.h"

using namespace uifw;

namespace {

// Opens two windows through OpenUI and has no closing code of its own; the switch to the next
// status has to close them.
class HallUiStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override {
        OpenUI("MailWindow");
        OpenUI("SlowWindow");
    }
};
class RuinsUiStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override { OpenUI("RuinsWindow"); }
};

// The status manager keeps static state, so it is reset before the windows are set up and again
// before the UI is taken down.
class StatusWindows : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ApplicationStatusManager::ResetForTests();
        Add("MailWindow", Window("MailWindow", "JournalWindow", "Normal", {ButtonNode("Ok", 0, -300)}, {"Ok"}));
        Add("SlowWindow", Window("SlowWindow", "SlowWindow", "PopUp", {}, {}));
        Add("RuinsWindow", Window("RuinsWindow", "JournalWindow", "Normal", {}, {}));
        // The shade stretches over the whole window and finds its hole by a path relative to
        // itself. The hole is 300 by 200 around (0, -300), the same point where MailWindow has its
        // Ok button.
        Add("Overlay", Window("Overlay", "UIWindowBase", "Upper",
                              {Node("Hole", {Rt(0, -300, 300, 200)}),
                               Node("Shade", {Stretch(), C("HoleImage", {{"m_hole", "../Hole"}, {"m_color", {0, 0, 0, 0.5}}})})},
                              {}));
        Reload();
        UIManager::Init();
    }
    void TearDown() override {
        ApplicationStatusManager::ResetForTests();
        UiFixture::TearDown();
    }
};

}  // namespace

// EnterStatus is given a status by name, so both types have to be registered under the names the
// tests pass.
MUSEUM_REGISTER_TYPE(HallUiStatus, IApplicationStatus);
MUSEUM_REGISTER_TYPE(RuinsUiStatus, IApplicationStatus);

TEST_F(StatusWindows, ASwitchClosesTheOldStatusWindowsEvenMidAnimation) {
    ApplicationStatusManager::EnterStatus("HallUiStatus", false);
    UIWindowBase* mail = UIManager::GetUI("MailWindow");
    UIWindowBase* slow = UIManager::GetUI("SlowWindow");
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(slow, nullptr);
    // Confirms that the opening animation is still running; otherwise the switch below would not
    // meet a window in the middle of it.
    EXPECT_EQ(slow->windowStatus, UIWindowBase::WindowStatus::OpenAnim);
    ApplicationStatusManager::EnterStatus("RuinsUiStatus", false);
    EXPECT_EQ(UIManager::GetUI("MailWindow"), nullptr);
    // The window is gone from the open ones right after the switch, although its closing has yet
    // to finish.
    EXPECT_EQ(UIManager::GetUI("SlowWindow"), nullptr);
    EXPECT_NE(UIManager::GetUI("RuinsWindow"), nullptr);
    EXPECT_TRUE(engine::EventSystem::IsEnabled());  // input back on after the switch
    // The frames let the animation run out. The pointer stays usable because the closed window is
    // kept among the hidden ones, where it ends with status Close.
    Frames(10);
    EXPECT_TRUE(UIManager::GetIsExitsHide(slow));
    EXPECT_EQ(slow->windowStatus, UIWindowBase::WindowStatus::Close);
    EXPECT_EQ(UIManager::GetNormalUICount(), 1);
}

TEST_F(StatusWindows, WindowsDestroyedByALowMemorySweepAreSkippedByTheNextSwitch) {
    ApplicationStatusManager::EnterStatus("HallUiStatus", false);
    // The windows go without the status being told, so its own record of what it opened is out of
    // date when the next switch tries to close them.
    UIManager::DestroyAllActiveUI();  // the sweep takes the open windows
    Frames(1);
    // Emptied so that the check below covers the errors of the switch alone.
    m_log.Clear();
    ApplicationStatusManager::EnterStatus("RuinsUiStatus", false);
    EXPECT_TRUE(m_log.Errors().empty());
    EXPECT_NE(UIManager::GetUI("RuinsWindow"), nullptr);
    // Back again: the windows are made anew from the pool.
    ApplicationStatusManager::EnterStatus("HallUiStatus", false);
    EXPECT_EQ(UIManager::GetUI("MailWindow")->windowStatus, UIWindowBase::WindowStatus::Open);
    EXPECT_EQ(UIManager::GetUI("RuinsWindow"), nullptr);
}

TEST_F(StatusWindows, AHoleInAnOverlayLetsTapsThroughOnlyThere) {
    auto* mail = static_cast<JournalWindow*>(UIManager::OpenUIWindow("MailWindow"));
    UIManager::OpenUIWindow("Overlay");
    EXPECT_NE(Tap("Normal/MailWindow/Ok"), nullptr);  // the Ok button lies inside the hole
    EXPECT_EQ(mail->m_clicks, 1);
    // The hole spans -400 to -200 vertically, so a button at 300 is covered by the shade, which
    // takes the tap. The click count therefore stays at 1.
    mail->GetRectTransform("Ok")->SetAnchoredPosition({0, 300});  // now under the shade
    EXPECT_EQ(Tap("Normal/MailWindow/Ok"), nullptr);
    EXPECT_EQ(mail->m_clicks, 1);
}

#include "assets/MemoryManager.h"
#include "assets/MemoryReleaseHooks.h"

TEST_F(StatusWindows, ALowMemoryReleaseDropsHiddenWindowsAndLanguageTextsButKeepsTheLanguage) {
    UiSetup::Install();
    LanguageManager::SetLanguage(engine::SystemLanguage::English);
    // Looking up a text first makes sure that the language data is loaded, so the empty dictionary
    // after the release proves that it was dropped.
    EXPECT_EQ(LanguageManager::GetContentByKey("default/Confirm"), "OK");
    UIWindowBase* mail = UIManager::OpenUIWindow("MailWindow");
    // Closing moves the window to the hidden ones, which the release drops; the pointer mail is
    // not used after that.
    UIManager::CloseUIWindow(mail, false);
    UIWindowBase* open = UIManager::OpenUIWindow("RuinsWindow");
    MemoryManager::FreeMemory();
    EXPECT_EQ(UIManager::GetHideUI("MailWindow"), nullptr);
    EXPECT_EQ(UIManager::GetUI("RuinsWindow"), open);  // open windows stay
    EXPECT_TRUE(LanguageManager::s_languageDataDict.empty());
    EXPECT_EQ(LanguageManager::CurrentLanguage(), engine::SystemLanguage::English);
    // The language choice outlives its texts, so this lookup loads the English data again by
    // itself.
    EXPECT_EQ(LanguageManager::GetContentByKey("default/Cancel"), "Cancel");
    EXPECT_EQ(UIManager::OpenUIWindow("MailWindow")->windowStatus, UIWindowBase::WindowStatus::Open);
}
