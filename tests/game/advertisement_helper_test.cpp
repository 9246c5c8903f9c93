/*
 * Plays rewarded and full-screen adverts through an AdvertisementHelper on a scripted advert
 * network and checks what the game, the log and the server see. The fixture sets slot ids, player,
 * role and an advert task, then creates the helper and runs one frame. A test queues a script
 * where it needs one, calls the helper and runs frames, because the network's answers arrive as
 * frames pass. It then compares the network's recorded calls with isPlaying, the game events and
 * the task progress. A script has to be queued before the load that is to use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageFixture.h"
#include "engine/AdvertNetwork.h"
#include "game/AdvertisementHelper.h"
#include "game/GameSettings.h"
#include "game/PlayerAccountStorage.h"
#include "game/Protocols.h"

using namespace storagetest;
using Strings = std::vector<std::string>;
using engine::AdStep;
using engine::AdvertNetwork;

namespace {

class AdvertisementHelperTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        GameSettings::RewardVideoSlotId = "945000001";
        GameSettings::FullScreenVideoSlotId = "945000002";
        PlayerAccountStorage::Instance()->PlayerId = 42;
        PushRole(Role(1));
        // An advert task at 1 of 3.
        Push<TaskDataProtocol>("sTaskData", {{"daily_tasks_json", R"([{"cfgId":2,"progress":1,"state":0}])"}});
        helper = engine::GameObject::Create("Adverts")->AddComponent<AdvertisementHelper>();
        engine::Engine::RunFrame(1.0f / 60);  // starts: the SDK is initialised
    }
    // The slot ids are static settings that outlive the fixture, so they are reset here to keep
    // them from reaching the next test.
    void TearDown() override {
        StorageTest::TearDown();
        GameSettings::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0f / 60);
    }
    // Replaces only the playback steps; the load outcome keeps its default, so these scripts load
    // successfully.
    static engine::AdScript Playing(std::vector<AdStep> steps) {
        engine::AdScript script;
        script.playback = std::move(steps);
        return script;
    }

    AdvertisementHelper* helper = nullptr;
};

}  // namespace

TEST_F(AdvertisementHelperTest, StartInitialisesTheNetworkAndLogsTheOutcome) {
    testsupport::LogCapture logs;
    // SetUp has already run the starting frame, yet the capture made here still sees the outcome,
    // so it is logged in a later frame.
    Frames(2);
    EXPECT_EQ(AdvertNetwork::calls().init, 1);
    EXPECT_TRUE(logs.Contains("初始化True success"));
}

TEST_F(AdvertisementHelperTest, TwoPlaysInARowLoadOnceForThePlayersVerticalSlot) {
    helper->PlayAd();
    // No frame runs between the two calls, so PlayAd must set isPlaying itself, before any answer,
    // for this call to be ignored.
    helper->PlayAd();
    EXPECT_TRUE(helper->isPlaying);
    ASSERT_EQ(AdvertNetwork::calls().rewardLoads.size(), 1u);
    const engine::AdSlot& slot = AdvertNetwork::calls().rewardLoads[0];
    EXPECT_EQ(slot.codeId, "945000001");
    EXPECT_TRUE(slot.supportDeepLink);
    EXPECT_EQ(slot.imageAcceptedWidth, 1080);
    EXPECT_EQ(slot.imageAcceptedHeight, 1920);
    EXPECT_EQ(slot.userId, "42");
    EXPECT_EQ(slot.orientation, engine::AdOrientation::Vertical);
    EXPECT_EQ(AdvertNetwork::calls().adNativesCreated, 1);
    EXPECT_GE(AdvertNetwork::calls().permissionRequests, 1);
}

TEST_F(AdvertisementHelperTest, AWatchedVideoAdvancesTheAdvertTaskAndTellsTheServerOnce) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    testsupport::LogCapture logs;
    EventLog log;
    helper->PlayAd();  // default script: show, complete, reward verified, close
    Frames(8);
    EXPECT_EQ(AdvertNetwork::calls().rewardShows, 1);
    EXPECT_FALSE(helper->isPlaying);
    // The order matters: loading finishes when the advert is ready or has failed, and the task
    // refresh follows from watching it.
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "task_refresh"}));
    // The task pushed in SetUp stood at 1, so one watched video brings it to 2 of 3.
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 2);
    EXPECT_EQ(player->m_RoleData->DailyAdVideoPlayedTimes, 1);
    // The default script raises both a completion and a verified reward, but only one message may
    // go out for the two.
    EXPECT_EQ(server.Flush(), (Strings{"_login  42", "cRewardAdCompleted"}));  // the game login, then the advert
    for (const char* line : {"OnRewardVideoAdLoad", "OnRewardVideoCached", "rewardVideoAd show",
                             "rewardVideoAd complete", "verify:True amount:1 name:reward", "rewardVideoAd close"})
        EXPECT_TRUE(logs.Contains(line)) << line;
}

TEST_F(AdvertisementHelperTest, AVideoClosedEarlySendsNothing) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    // Neither completion nor reward verification is in this script, so closing alone must release
    // isPlaying without advancing the task.
    AdvertNetwork::ScriptNextLoad(Playing({AdStep::Show, AdStep::Close}));
    EventLog log;
    helper->PlayAd();
    Frames(6);
    EXPECT_FALSE(helper->isPlaying);
    EXPECT_EQ(log.events(), Strings{"loading_finish"});
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 1);
    EXPECT_EQ(server.Flush(), Strings{"_login  42"});
}

// A failed load brings no close step, so the error itself has to clear isPlaying; otherwise every
// later PlayAd would be ignored.
TEST_F(AdvertisementHelperTest, ALoadErrorEndsTheAttemptAndTheNextPlayLoadsAgain) {
    engine::AdScript failing;
    failing.loadSucceeds = false;
    failing.errorMessage = "no ad to fill";
    AdvertNetwork::ScriptNextLoad(failing);
    testsupport::LogCapture logs;
    EventLog log;
    helper->PlayAd();
    Frames(3);
    EXPECT_FALSE(helper->isPlaying);
    EXPECT_EQ(log.events(), Strings{"loading_finish"});
    EXPECT_EQ(logs.Errors(), Strings{"OnRewardError: no ad to fill"});
    EXPECT_EQ(AdvertNetwork::calls().rewardShows, 0);

    helper->PlayAd();
    // The count of 2 includes the failed load.
    EXPECT_EQ(AdvertNetwork::calls().rewardLoads.size(), 2u);
}

TEST_F(AdvertisementHelperTest, APlaybackErrorKeepsTheAdvertPlayingUntilItCloses) {
    AdvertNetwork::ScriptNextLoad(Playing({AdStep::Show, AdStep::VideoError}));
    testsupport::LogCapture logs;
    helper->PlayAd();
    Frames(6);
    EXPECT_TRUE(helper->isPlaying);
    EXPECT_TRUE(logs.Contains("rewardVideoAd error"));
    // Still playing after the error, so this call must not start a second load.
    helper->PlayAd();
    EXPECT_EQ(AdvertNetwork::calls().rewardLoads.size(), 1u);

    // The script ends at the error, so the close is raised by hand to finish the attempt.
    ASSERT_TRUE(AdvertNetwork::RaiseOnShownAd(AdStep::Close));
    Frames(2);
    EXPECT_FALSE(helper->isPlaying);
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 1);
}

TEST_F(AdvertisementHelperTest, DownloadNotificationsAreLogged) {
    AdvertNetwork::ScriptNextLoad(Playing({AdStep::Show, AdStep::DownloadActive, AdStep::DownloadPaused,
                                           AdStep::DownloadFailed, AdStep::DownloadFinished, AdStep::Installed,
                                           AdStep::Close}));
    testsupport::LogCapture logs;
    helper->PlayAd();
    Frames(12);
    for (const char* line : {"下载中，点击下载区域暂停", "下载暂停，点击下载区域继续", "下载完成，点击下载区域重新下载",
                             "安装完成，点击下载区域打开"})
        EXPECT_TRUE(logs.Contains(line)) << line;
    // Only the failed download goes to the error log; the other four notices are ordinary lines.
    EXPECT_EQ(logs.Errors(), Strings{"下载失败，点击下载区域重新下载"});
}

TEST_F(AdvertisementHelperTest, FullScreenShowBeforeALoadShowsNothing) {
    testsupport::LogCapture logs;
    helper->ShowFullScreenVideoAd();
    EXPECT_EQ(logs.Errors(), Strings{"请先加载广告"});
    EXPECT_EQ(AdvertNetwork::calls().fullScreenShows, 0);
}

TEST_F(AdvertisementHelperTest, FullScreenAdvertIsKeptUntilClosedAndReplacedOnTheNextLoad) {
    AdvertNetwork::ScriptNextLoad(Playing({AdStep::Show, AdStep::Close}));
    // Scripts are used in load order. The first advert is disposed without being shown, so the
    // skip line expected below can only come from this second script.
    AdvertNetwork::ScriptNextLoad(Playing({AdStep::Show, AdStep::Skip, AdStep::Close}));
    testsupport::LogCapture logs;
    EventLog log;
    helper->LoadFullScreenVideoAd();
    Frames(2);
    ASSERT_EQ(AdvertNetwork::calls().fullScreenLoads.size(), 1u);
    const engine::AdSlot& slot = AdvertNetwork::calls().fullScreenLoads[0];
    EXPECT_EQ(slot.codeId, "945000002");
    EXPECT_EQ(slot.orientation, engine::AdOrientation::Horizontal);
    // Unlike the rewarded slot, this one carries no player id.
    EXPECT_EQ(slot.userId, "");
    ASSERT_NE(helper->fullScreenVideoAd, nullptr);

    // A handle of its own lets the test ask about disposal after the helper has let go of the
    // advert.
    auto first = helper->fullScreenVideoAd;
    helper->LoadFullScreenVideoAd();  // the kept one is disposed first
    EXPECT_TRUE(first->disposed());
    // Empty until the new load is answered, which takes further frames.
    EXPECT_EQ(helper->fullScreenVideoAd, nullptr);
    Frames(2);
    ASSERT_NE(helper->fullScreenVideoAd, nullptr);
    helper->ShowFullScreenVideoAd();
    Frames(5);
    EXPECT_EQ(helper->fullScreenVideoAd, nullptr);
    for (const char* line : {"OnFullScreenAdLoad", "fullScreenVideoAd show", "fullScreenVideoAd OnSkippedVideo",
                             "fullScreenVideoAd close"})
        EXPECT_TRUE(logs.Contains(line)) << line;
    // The full-screen path raises none of the game events that the rewarded path does.
    EXPECT_TRUE(log.events().empty());
}
