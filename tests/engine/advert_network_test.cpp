/*
 * Drives the scripted advert network through engine frames and checks which notifications reach a
 * listener, in what order and in which frame. A test sets the outcome of coming loads with an
 * AdScript, requests a load, runs frames, then compares what a Journal wrote down in its listener
 * roles. The Journal also moves the advert along: its load callback attaches the playback
 * listeners and, unless told not to, shows the advert. No answer is expected inside the requesting
 * call, so frames must run before a result is checked. Journal and advert hold each other, so a
 * journal has to be released at the end.
 */
#include <gtest/gtest.h>

#include "engine/AdvertNetwork.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Every notification as "<frame>:<name>", for all the listener roles.
struct Journal : IRewardVideoAdListener,
                 IRewardAdInteractionListener,
                 IAppDownloadListener,
                 IFullScreenVideoAdListener,
                 IFullScreenAdInteractionListener {
    std::vector<std::string> lines;
    std::shared_ptr<RewardVideoAd> reward;
    std::shared_ptr<FullScreenVideoAd> fullScreen;
    // When false, the loaded advert just waits in reward or fullScreen, and the test decides when
    // to show it.
    bool showOnLoad = true;
    // Points back at this same object, so the journal keeps itself alive until Release. It has to
    // be set before a load is made: attach casts it, and an empty pointer would give the advert
    // null listeners.
    std::shared_ptr<Journal> self;  // the listener objects handed to the network

    // Breaks the cycles journal -> advert -> journal.
    void Release() {
        // The caller must hold a shared_ptr of its own during this call; otherwise dropping self
        // could destroy the object before the next two lines run.
        self.reset();
        reward.reset();
        fullScreen.reset();
    }

    // The stamp is the frame in which the callback runs, not the one in which the request was
    // made.
    void note(const std::string& what) { lines.push_back(std::to_string(Time::frameCount) + ":" + what); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Cuts at the first colon only, so a colon inside a message survives: "3:error 20001 no
        // fill" becomes "error 20001 no fill".
        for (const auto& l : lines) out.push_back(l.substr(l.find(':') + 1));
        return out;
    }

    // Load of a rewarded video.
    void OnError(int code, const std::string& message) override { note("error " + std::to_string(code) + " " + message); }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        note("loaded");
        attach(ad);
    }
    void OnExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        note("express loaded");
        attach(ad);
    }
    void OnRewardVideoCached() override { note("cached"); }
    // Runs inside the load callback. The listeners go in before the show request, so that playback
    // can report from its first step.
    void attach(std::shared_ptr<RewardVideoAd> ad) {
        reward = ad;
        ad->SetRewardAdInteractionListener(std::static_pointer_cast<IRewardAdInteractionListener>(self));
        ad->SetDownloadListener(std::static_pointer_cast<IAppDownloadListener>(self));
        if (showOnLoad) ad->ShowRewardVideoAd();
    }
    // Playback (both kinds).
    void OnAdShow() override { note("show"); }
    void OnAdVideoBarClick() override { note("click"); }
    void OnAdClose() override { note("close"); }
    void OnVideoComplete() override { note("complete"); }
    void OnVideoError() override { note("video error"); }
    // to_string turns the bool into 1 or 0, so a verified reward of one "reward" reads "verify 1 1
    // reward".
    void OnRewardVerify(bool v, int amount, const std::string& name) override {
        note("verify " + std::to_string(v) + " " + std::to_string(amount) + " " + name);
    }
    void OnSkippedVideo() override { note("skip"); }
    // Downloads.
    void OnDownloadActive(std::int64_t, std::int64_t, const std::string&, const std::string&) override { note("dl active"); }
    void OnDownloadFailed(std::int64_t, std::int64_t, const std::string&, const std::string&) override { note("dl failed"); }
    void OnInstalled(const std::string&, const std::string&) override { note("installed"); }
    // Load of a full-screen video.
    void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) override {
        note("fs loaded");
        fullScreen = ad;
        ad->SetFullScreenVideoAdInteractionListener(std::static_pointer_cast<IFullScreenAdInteractionListener>(self));
        if (showOnLoad) ad->ShowFullScreenVideoAd();
    }
    void OnFullScreenVideoCached() override { note("fs cached"); }
};

// A constructor could not do this, because the shared_ptr that self copies exists only once
// make_shared has returned.
std::shared_ptr<Journal> NewJournal() {
    auto j = std::make_shared<Journal>();
    j->self = j;
    return j;
}

AdSlot RewardSlot() {
    AdSlot slot;
    slot.codeId = "900000001";
    slot.supportDeepLink = true;
    slot.imageAcceptedWidth = 1080;
    slot.imageAcceptedHeight = 1920;
    slot.userId = "12345";
    return slot;
}

// The loader is not kept past this statement; the tests rely on the load being answered in later
// frames all the same.
void LoadReward(const std::shared_ptr<Journal>& j) {
    AdvertNetwork::CreateAdNative()->LoadRewardVideoAd(RewardSlot(), std::static_pointer_cast<IRewardVideoAdListener>(j));
}

// GoogleTest builds a new fixture for each test, so the journal starts out empty. SetUp only
// requests initialisation and runs no frame; most tests load straight after it.
class AdvertNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { AdvertNetwork::Init("5000001", nullptr); }
    void TearDown() override {
        if (journal) journal->Release();
    }
    std::shared_ptr<Journal> journal = NewJournal();
};

// Calls the network from inside a frame's update.
struct Caller : Behaviour {
    std::function<void()> once;
    // Stays -1 until the stored call has run.
    int frame = -1;
    void Update() override {
        if (!once) return;
        frame = Time::frameCount;
        // Moved out and cleared before the call, so that it runs in one frame only, and so that
        // the function may put a new call into once without having it wiped afterwards.
        auto f = std::move(once);
        once = nullptr;
        f();
    }
};

}  // namespace

// Internal_Reset undoes the Init of SetUp together with its call count, which is why the count
// ends at 2 and not 3. The first Init is scripted to fail: its callback stays silent until frames
// run, and the load made meanwhile ends in error 40000. The second Init shows that a failed one
// can be repeated.
TEST_F(AdvertNetworkTest, InitReportsInALaterFrameAndLoadsNeedASuccessfulInit) {
    AdvertNetwork::Internal_Reset();
    std::vector<std::string> got;
    AdvertNetwork::ScriptInit(false, "bad app id");
    AdvertNetwork::Init("5000001", [&](bool ok, const std::string& m) { got.push_back(std::to_string(ok) + " " + m); });
    EXPECT_TRUE(got.empty());
    LoadReward(journal);
    Engine::RunFrames(2, 1.0f / 60);
    EXPECT_EQ(got, std::vector<std::string>{"0 bad app id"});
    EXPECT_FALSE(AdvertNetwork::IsInitialised());
    EXPECT_EQ(journal->names(), std::vector<std::string>{"error 40000 advert network not initialised"});

    AdvertNetwork::ScriptInit(true, "success");
    AdvertNetwork::Init("5000001", [&](bool ok, const std::string& m) { got.push_back(std::to_string(ok) + " " + m); });
    Engine::RunFrame(1.0f / 60);
    EXPECT_EQ(got.back(), "1 success");
    EXPECT_TRUE(AdvertNetwork::IsInitialised());
    EXPECT_EQ(AdvertNetwork::calls().init, 2);
    EXPECT_EQ(AdvertNetwork::calls().appId, "5000001");
}

// The load is made from an Update so that the calling frame f is known. Loaded comes at f+1 and
// requests the show from its callback; cached and show share f+2, the other steps follow one per
// frame, and close lands at f+5.
TEST_F(AdvertNetworkTest, WatchedVideoRaisesOneStepPerFrameAfterTheCallingFrame) {
    auto* caller = GameObject::Create("caller")->AddComponent<Caller>();
    caller->once = [&] { LoadReward(journal); };
    Engine::RunFrames(8, 1.0f / 60);
    const int f = caller->frame;
    const std::vector<std::string> expected = {
        std::to_string(f + 1) + ":loaded",   std::to_string(f + 2) + ":cached",
        std::to_string(f + 2) + ":show",     std::to_string(f + 3) + ":complete",
        std::to_string(f + 4) + ":verify 1 1 reward", std::to_string(f + 5) + ":close",
    };
    EXPECT_EQ(journal->lines, expected);
    ASSERT_EQ(AdvertNetwork::calls().rewardLoads.size(), 1u);
    EXPECT_EQ(AdvertNetwork::calls().rewardLoads[0].userId, "12345");
    EXPECT_EQ(AdvertNetwork::calls().rewardLoads[0].imageAcceptedHeight, 1920);
    EXPECT_EQ(AdvertNetwork::calls().rewardShows, 1);
}

TEST_F(AdvertNetworkTest, ScriptedOutcomesRaiseTheirNotifications) {
    struct Case {
        const char* name;
        AdScript script;
        std::vector<std::string> expected;
    };
    // Starts from the default script with the cached notice off, so the expected lists hold just
    // the load result and the playback steps. Each case then changes only what it is about.
    auto script = [](auto change) {
        AdScript s;
        s.cached = false;
        change(s);
        return s;
    };
    const std::vector<Case> cases = {
        {"no fill", script([](AdScript& s) { s.loadSucceeds = false; s.errorCode = 20001; s.errorMessage = "no fill"; }),
         {"error 20001 no fill"}},
        {"user closes early", script([](AdScript& s) { s.playback = {AdStep::Show, AdStep::Close}; }),
         {"loaded", "show", "close"}},
        {"video breaks", script([](AdScript& s) { s.playback = {AdStep::Show, AdStep::VideoError, AdStep::Close}; }),
         {"loaded", "show", "video error", "close"}},
        {"unverified reward",
         script([](AdScript& s) {
             s.playback = {AdStep::Show, AdStep::BarClick, AdStep::VideoComplete, AdStep::RewardVerify, AdStep::Close};
             s.rewardVerify = false;
             s.rewardAmount = 0;
             s.rewardName = "gold";
         }),
         {"loaded", "show", "click", "complete", "verify 0 0 gold", "close"}},
        {"express format", script([](AdScript& s) { s.express = true; s.playback = {AdStep::Show}; }),
         {"express loaded", "show"}},
        {"app download",
         script([](AdScript& s) {
             s.playback = {AdStep::Show, AdStep::DownloadActive, AdStep::DownloadFailed, AdStep::Installed, AdStep::Close};
         }),
         {"loaded", "show", "dl active", "dl failed", "installed", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A journal per case keeps late lines of one case out of the next. The longest case has
        // six notifications, which ten frames cover at one per frame.
        auto j = NewJournal();
        AdvertNetwork::ScriptNextLoad(c.script);
        LoadReward(j);
        // Even a failure is not reported inside the load call.
        EXPECT_TRUE(j->lines.empty());
        Engine::RunFrames(10, 1.0f / 60);
        EXPECT_EQ(j->names(), c.expected);
        j->Release();
    }
}

// The failing script serves the first load; with the queue then empty, the second load falls back
// to the default, which closes at once. No errorCode is set here, so 20001 is the value a new
// AdScript starts with.
TEST_F(AdvertNetworkTest, QueuedScriptsServeLoadsInOrderThenTheDefault) {
    AdScript fail;
    fail.loadSucceeds = false;
    fail.errorMessage = "first fails";
    AdvertNetwork::ScriptNextLoad(fail);
    AdScript closeEarly;
    closeEarly.cached = false;
    closeEarly.playback = {AdStep::Close};
    AdvertNetwork::SetDefaultScript(closeEarly);
    journal->showOnLoad = true;
    LoadReward(journal);
    LoadReward(journal);
    Engine::RunFrames(5, 1.0f / 60);
    EXPECT_EQ(journal->names(), (std::vector<std::string>{"error 20001 first fails", "loaded", "close"}));
}

TEST_F(AdvertNetworkTest, ShownAdvertPlaysOnceAndTakesRaisedSteps) {
    AdScript hold;
    hold.cached = false;
    hold.playback = {AdStep::Show};
    AdvertNetwork::ScriptNextLoad(hold);
    // No advert has been shown yet, so there is nothing to raise the step on.
    EXPECT_FALSE(AdvertNetwork::RaiseOnShownAd(AdStep::Close));
    LoadReward(journal);
    Engine::RunFrames(3, 1.0f / 60);
    ASSERT_EQ(journal->names(), (std::vector<std::string>{"loaded", "show"}));
    // Playback holds after Show, so the advert is still open. Showing it again does not replay it
    // but ends in a video error, and the Close raised next queues behind that. Both wait for a
    // frame, hence still two lines right after the calls.
    journal->reward->ShowRewardVideoAd();
    ASSERT_TRUE(AdvertNetwork::RaiseOnShownAd(AdStep::Close));
    EXPECT_EQ(journal->lines.size(), 2u);
    Engine::RunFrames(2, 1.0f / 60);
    EXPECT_EQ(journal->names(), (std::vector<std::string>{"loaded", "show", "video error", "close"}));
}

// The RewardVerify step has no notification in the full-screen role: it is passed over, and skip
// is followed by close.
TEST_F(AdvertNetworkTest, FullScreenVideoPlaysAndADisposedOneFallsSilent) {
    AdScript script;
    script.playback = {AdStep::Show, AdStep::Skip, AdStep::RewardVerify, AdStep::Close};
    AdvertNetwork::ScriptNextLoad(script);
    AdSlot slot = RewardSlot();
    slot.codeId = "900000002";
    slot.orientation = AdOrientation::Horizontal;
    slot.userId = "";
    auto loader = AdvertNetwork::CreateAdNative();
    loader->LoadFullScreenVideoAd(slot, std::static_pointer_cast<IFullScreenVideoAdListener>(journal));
    Engine::RunFrames(6, 1.0f / 60);
    EXPECT_EQ(journal->names(), (std::vector<std::string>{"fs loaded", "fs cached", "show", "skip", "close"}));
    EXPECT_EQ(AdvertNetwork::calls().fullScreenLoads.at(0).orientation, AdOrientation::Horizontal);

    journal->lines.clear();
    journal->showOnLoad = false;
    // The one queued script is used up, so this load takes the default. With showOnLoad off it
    // stops after loaded and cached until the test shows it. Dispose then comes after the Show
    // step, and five more frames must add nothing.
    loader->LoadFullScreenVideoAd(slot, std::static_pointer_cast<IFullScreenVideoAdListener>(journal));
    Engine::RunFrames(3, 1.0f / 60);
    journal->fullScreen->ShowFullScreenVideoAd();
    Engine::RunFrame(1.0f / 60);
    journal->fullScreen->Dispose();
    Engine::RunFrames(5, 1.0f / 60);
    EXPECT_EQ(journal->names(), (std::vector<std::string>{"fs loaded", "fs cached", "show"}));
    EXPECT_EQ(AdvertNetwork::calls().disposes, 1);
}

TEST_F(AdvertNetworkTest, EngineResetDropsUndeliveredNotificationsAndScripts) {
    AdScript fail;
    fail.loadSucceeds = false;
    AdvertNetwork::ScriptNextLoad(fail);
    LoadReward(journal);
    // Reset comes between the load and the frame that would answer it. It also forgets the
    // initialisation, so Init has to be called again below; "loaded" as the first line then proves
    // that neither the old failure nor its script survived.
    Engine::Reset();
    EXPECT_FALSE(AdvertNetwork::IsInitialised());
    EXPECT_TRUE(AdvertNetwork::calls().rewardLoads.empty());
    AdvertNetwork::Init("5000001", nullptr);
    LoadReward(journal);  // the default script: no failure queued any more
    Engine::RunFrames(3, 1.0f / 60);
    ASSERT_FALSE(journal->names().empty());
    EXPECT_EQ(journal->names()[0], "loaded");
}
