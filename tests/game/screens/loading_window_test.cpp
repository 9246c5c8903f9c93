// The blocking spinner: closed by "loading_finish", its one tween paused and
// restarted, and closed with the connection's notice when the connection to
// the local game server goes.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "assets/AnimSystem.h"
#include "game/Network.h"
#include "game/screens/LoadingWindow.h"
#include "game/screens/TipsHelper.h"
#include "support/PumpFrames.h"
#include "support/peers/GameServer.h"

using namespace screenstest;

namespace {

class LoadingWindowTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The window closes by itself when there is no connection, so the tests that want it open
        // need a live one first.
        Network::Instance()->Connect("ws://" + m_server.Address());
        ASSERT_TRUE(testsupport::PumpUntil([] { return Network::Instance()->IsConnected(); }));
    }
    static LoadingWindow* Loading() { return UIManager::GetUI<LoadingWindow>(); }
    // Searches the whole list, as the wanted notice need not be the latest.
    static bool NoticeShown(const std::string& text) {
        for (const auto& n : TipsHelper::Instance()->Notices())
            if (n.content == text) return true;
        return false;
    }
    peers::GameServer m_server;
};

}  // namespace

TEST_F(LoadingWindowTest, TurnsUntilLoadingFinishAndReusesItsTweenFromTheStart) {
    auto* w = static_cast<LoadingWindow*>(UIManager::OpenUIWindow("LoadingWindow"));
    ASSERT_NE(w, nullptr);
    // Kept to compare after the window is closed and opened again.
    AnimHandle tween = w->m_RotateTween;
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->m_repeatType, RepeatType::Loop);
    EXPECT_FLOAT_EQ(tween->m_toV3.z, -360.0f);
    Frames(50, 0.1f);  // 5 s: the second turn
    EXPECT_EQ(Loading(), w);
    // The second turn (a loop starts again at 0, dropping the frame's rest).
    EXPECT_GT(tween->m_currentTime, 1.7f);
    EXPECT_LT(tween->m_currentTime, 2.01f);

    EventHelper::Emit(GameEvents::LoadingFinish);
    EXPECT_EQ(Loading(), nullptr);
    // Stopped but not discarded: the same handle runs again below.
    EXPECT_FALSE(AnimSystem::IsPlaying(tween));
    EventHelper::Emit(GameEvents::LoadingFinish);  // no window: nothing
    Frames(5, 0.1f);

    ASSERT_EQ(UIManager::OpenUIWindow("LoadingWindow"), w);
    EXPECT_EQ(w->m_RotateTween, tween);
    EXPECT_TRUE(AnimSystem::IsPlaying(tween));
    // Reopening starts the turn from 0 and does not go on from where the close stopped it.
    EXPECT_FLOAT_EQ(tween->m_currentTime, 0.0f);
    Frames(15, 0.1f);
    // 15 frames of 0.1 s; the five frames that ran while the window was closed have added nothing.
    EXPECT_NEAR(tween->m_currentTime, 1.5f, 1e-3);
    EventHelper::Emit(GameEvents::LoadingFinish);
    EXPECT_EQ(Loading(), nullptr);
}

TEST_F(LoadingWindowTest, ClosesWithTheConnectionsNoticeWhenTheConnectionCloses) {
    UIManager::OpenUIWindow("LoadingWindow");
    Frames(3);
    ASSERT_NE(Loading(), nullptr);
    // Closed from the server's side while the spinner is up, so the client has to notice it by
    // itself.
    m_server.CloseConnections();
    ASSERT_TRUE(testsupport::PumpUntil([] { return Loading() == nullptr; }));
    EXPECT_TRUE(NoticeShown(Network::c_closedText));
    EXPECT_NE(UIManager::GetUI("MessageTipsWindow"), nullptr);
}

TEST_F(LoadingWindowTest, OpenedAfterAFailedSendClosesWithoutASecondNotice) {
    // The connection goes before the window opens, so there is no closing left to wait for; the
    // window has to find the state on its own, within one frame.
    m_server.CloseConnections();
    ASSERT_TRUE(testsupport::PumpUntil([] { return !Network::Instance()->IsConnected(); }));
    UIManager::OpenUIWindow("LoadingWindow");
    Frames(1);
    EXPECT_EQ(Loading(), nullptr);
    // The notice belongs to a connection that closes under an open spinner, and none was open at
    // that moment.
    EXPECT_FALSE(NoticeShown(Network::c_closedText));
}
