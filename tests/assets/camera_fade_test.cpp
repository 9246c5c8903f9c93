/*
 * Steps a screen fade frame by frame and checks its opacity, its callbacks and the overlay it
 * draws. A fade request becomes one or two queued jobs on a single CameraFade instance; each frame
 * advances the front job, and finished jobs go to a static cache for reuse. Since the instance,
 * the cache and the completion callback are all static, the fixture clears them around each test.
 * Most expected values are worked out from frames of 1/8 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "assets/AssetsSetup.h"
#include "assets/CameraFade.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Time.h"

namespace {

using FadeType = CameraFade::CameraFadeType;

// Frames of 1/8 s: every step below is exact in binary.
constexpr float kDt = 0.125f;

// Resets on both sides of a test, so neither an earlier user of the fade nor this test leaves
// state behind. The screen size is restored because the overlay test changes it.
class CameraFadeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStatics(); }
    void TearDown() override {
        ResetStatics();
        StartupHooks::Clear();
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }
    static void ResetStatics() {
        CameraFade::isFading = false;
        CameraFade::cacheData.clear();
        CameraFade::FadeCompleteCallBack.Clear();
        // Makes the next Instance() call create a new fade with opacity 0.
        CameraFade::instance = nullptr;
    }

    // A callback that appends `name` to the call log.
    CallBack<> Log(const std::string& name) {
        // The address of the map element serves as the callback's target. std::map does not move
        // its elements when names are added, so earlier addresses stay valid while the fixture
        // lives.
        return CallBack<>::Bind(&tokens[name], [this, name] { calls.push_back(name); });
    }

    std::vector<std::string> calls;
    std::map<std::string, int> tokens;
};

// What is expected after one frame; switchCalls is the running total, not the calls of that frame.
struct FrameState {
    float alpha;
    int switchCalls;
    bool fading;
};

TEST_F(CameraFadeTest, DefaultSwitchGoesBlackSwitchesPausesThenClears) {
    // Each fade-in frame adds 0.125 / 0.5 = 0.25. Each fade-out frame takes 0.125 / 0.4 = 0.3125,
    // so frame 7 shows 0.6875 and frame 10 shows 1 - 4 * 0.3125 = -0.25.
    CameraFade::FadeInToOut(0.5f, 0.1f, 0.4f, Log("switch"), {}, 0, false);
    CameraFade* fade = CameraFade::Instance();

    // Fade-in over 0.5 s; the switch step runs on the first frame that finds
    // the fade-in complete; the fade-out waits 0.1 s at black, clears over
    // 0.4 s (one frame past 0 is not clamped) and completes; IsFading drops
    // one frame later.
    const std::vector<FrameState> expected = {
        {0.25f, 0, true},  {0.5f, 0, true},    {0.75f, 0, true},   {1.0f, 0, true},
        {1.0f, 1, true},   {1.0f, 1, true},    {0.6875f, 1, true}, {0.375f, 1, true},
        {0.0625f, 1, true}, {-0.25f, 1, true}, {0.0f, 1, true},    {0.0f, 1, false},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        engine::Engine::RunFrame(kDt);
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_NEAR(fade->alpha, expected[i].alpha, 1e-5f);
        EXPECT_EQ(static_cast<int>(calls.size()), expected[i].switchCalls);
        EXPECT_EQ(CameraFade::IsFading(), expected[i].fading);
    }
    EXPECT_TRUE(fade->currentFadeDatas.empty());
    // The fade-in and the fade-out were separate jobs, and both are back in the cache.
    EXPECT_EQ(CameraFade::cacheData.size(), 2u);
}

TEST_F(CameraFadeTest, StatusMachineSlotRunsTheFade) {
    AssetsSetup::Install();
    // Install has filled the hook, so the call finds a target and returns true. Without it the
    // fade would not start.
    EXPECT_TRUE(CallUpward(StartupHooks::CameraFadeInToOut, 0.5f, 0.1f, 0.4f, Log("switch"), CallBack<>(), 0.0f, false));
    EXPECT_TRUE(CameraFade::IsFading());
    // Four frames make up the 0.5 s fade-in; the switch belongs to the fifth.
    engine::Engine::RunFrames(4, kDt);
    EXPECT_TRUE(calls.empty());
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(calls, std::vector<std::string>{"switch"});
}

TEST_F(CameraFadeTest, FadeRunsInRealTimeWhenTimeIsFrozen) {
    // Scaled time stands still from here on, so the fade can only progress if it uses unscaled
    // time. The check of Time::time below confirms that the freeze held.
    engine::Time::timeScale = 0;
    CameraFade::FadeInToOut(0.5f, 0.1f, 0.4f, Log("switch"), Log("done"));
    CameraFade* fade = CameraFade::Instance();
    const float dt = 1.0f / 60;
    float switchAt = -1, blackUntil = -1, doneAt = -1;
    int blackFramesAfterSwitch = 0;
    // 200 frames are about 3.3 s against a fade of 1 s, so a stalled fade ends the loop and then
    // fails the doneAt check.
    for (int frame = 0; frame < 200 && doneAt < 0; ++frame) {
        engine::Engine::RunFrame(dt);
        const float now = engine::Time::unscaledTime;
        if (switchAt < 0 && !calls.empty()) switchAt = now;
        // The frame of the switch itself is left out. blackUntil becomes the first later frame
        // whose opacity is no longer exactly 1.
        if (switchAt >= 0 && now > switchAt) {
            if (fade->alpha == 1.0f) ++blackFramesAfterSwitch;
            else if (blackUntil < 0) blackUntil = now;
        }
        if (calls.size() == 2) doneAt = now;
    }
    EXPECT_EQ(engine::Time::time, 0.0f);
    ASSERT_GE(switchAt, 0.5f - 1e-4f);
    EXPECT_LE(switchAt, 0.5f + 2 * dt);
    EXPECT_GE(blackFramesAfterSwitch, 1);
    EXPECT_GE(blackUntil - switchAt, 0.1f);
    ASSERT_GT(doneAt, 0);
    // The slack of three frames covers rounding up to whole frames and the extra frame in which
    // the job completes.
    EXPECT_NEAR(doneAt - blackUntil, 0.4f, 3 * dt);
    EXPECT_EQ(calls, (std::vector<std::string>{"switch", "done"}));
}

TEST_F(CameraFadeTest, LongFramesStillHoldBlackForAFrame) {
    CameraFade::FadeInToOut(0.5f, 0.1f, 0.4f, Log("switch"));
    CameraFade* fade = CameraFade::Instance();
    engine::Engine::RunFrames(2, 0.5f);  // black, then the switch
    ASSERT_EQ(calls.size(), 1u);
    // The pause takes 0.1 s of this frame, and the other 0.4 s are not carried into the fade-out.
    // Otherwise the screen would clear in the very frame after the switch.
    engine::Engine::RunFrame(0.5f);  // the whole pause goes by in one frame
    EXPECT_EQ(fade->alpha, 1.0f);
    engine::Engine::RunFrame(0.5f);
    EXPECT_LT(fade->alpha, 1.0f);
}

// One job from a given opacity: what it starts from and how many frames it
// takes until its callback runs.
struct SingleFadeCase {
    const char* name;
    FadeType type;
    bool force;
    float startAlpha;
    float fadeTime;
    // Opacity right after the request and before any frame: a forced fade jumps to its starting
    // end, an unforced one keeps what is on screen.
    float alphaAtStart;
    // Counts the frame that runs the callback, which comes after the one that reaches the final
    // opacity.
    int framesToComplete;
    float finalAlpha;
};

TEST_F(CameraFadeTest, SingleFadesStartFromTheRightOpacityAndComplete) {
    // From half black, two frames of 0.25 reach 1 and the third completes: 3. A forced fade needs
    // four frames and one more: 5. With nothing left to fade, or no time to do it in, the first
    // frame completes.
    const SingleFadeCase cases[] = {
        {"clear screen, fade out", FadeType::FadeOut, false, 0, 0.5f, 0, 1, 0},
        {"black screen, fade in", FadeType::FadeIn, false, 1, 0.5f, 1, 1, 1},
        {"half black, fade in continues", FadeType::FadeIn, false, 0.5f, 0.5f, 0.5f, 3, 1},
        {"forced fade out from clear", FadeType::FadeOut, true, 0, 0.5f, 1, 5, 0},
        {"forced fade in from black", FadeType::FadeIn, true, 1, 0.5f, 0, 5, 1},
        {"fade in of no time", FadeType::FadeIn, false, 0, 0, 0, 1, 1},
        {"fade out of no time", FadeType::FadeOut, false, 1, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        ResetStatics();
        calls.clear();
        CameraFade* fade = CameraFade::Instance();
        // Set before the request, because the request reads the current opacity to decide where
        // the fade starts.
        fade->alpha = c.startAlpha;
        if (c.type == FadeType::FadeIn)
            CameraFade::FadeIn(c.fadeTime, Log("done"), c.force);
        else
            CameraFade::FadeOut(c.fadeTime, Log("done"), c.force);
        EXPECT_EQ(fade->alpha, c.alphaAtStart);
        int frames = 0;
        while (calls.empty() && frames < 20) {
            engine::Engine::RunFrame(kDt);
            ++frames;
            // A fade time of 0 must not end up as a divisor, which would give an infinite or
            // undefined opacity.
            EXPECT_TRUE(std::isfinite(fade->alpha));
        }
        EXPECT_EQ(frames, c.framesToComplete);
        EXPECT_EQ(fade->alpha, c.finalAlpha);
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(CameraFadeTest, ZeroTimesInAndOutCompleteOnConsecutiveFrames) {
    CameraFade::FadeInToOut(0, 0, 0, Log("in"), Log("out"));
    CameraFade* fade = CameraFade::Instance();
    // One job completes per frame even when neither takes time, so black is shown for one frame
    // between the two callbacks.
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(calls, std::vector<std::string>{"in"});
    EXPECT_EQ(fade->alpha, 1.0f);
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(fade->alpha, 0.0f);
}

TEST_F(CameraFadeTest, NewFadeCutsQueuedJobsShortAndContinuesFromCurrentOpacity) {
    int completed = 0;
    CameraFade::FadeCompleteCallBack = CallBack<>::Bind(&completed, [&] { ++completed; });
    CameraFade::FadeInToOut(0.5f, 0.1f, 0.4f, Log("in"), Log("out"));
    CameraFade* fade = CameraFade::Instance();
    engine::Engine::RunFrames(2, kDt);
    ASSERT_FLOAT_EQ(fade->alpha, 0.5f);

    // Its delay is dropped because a fade is running.
    CameraFade::FadeOut(0.4f, Log("new"), false, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(completed, 0);
    ASSERT_EQ(fade->currentFadeDatas.size(), 1u);
    EXPECT_EQ(fade->currentFadeDatas[0]->delay, 0.0f);
    // The time left is scaled to the opacity: 0.5 of the 0.4 s fade is 0.2 s, so the screen goes
    // on from half black without a jump.
    EXPECT_FLOAT_EQ(fade->currentFadeDatas[0]->tempFadeCaculateTime, 0.2f);
    EXPECT_EQ(CameraFade::cacheData.size(), 2u);
    // A job both running and cached would be handed out again and overwritten by the next request.
    for (const auto& cached : CameraFade::cacheData) EXPECT_NE(cached, fade->currentFadeDatas[0]);
    EXPECT_FLOAT_EQ(fade->alpha, 0.5f);

    engine::Engine::RunFrame(kDt);  // 0.2 - 0.125 of 0.4
    EXPECT_NEAR(fade->alpha, 0.1875f, 1e-5f);
    // The first of these frames uses up the remaining 0.075 s, the second completes the job and
    // sets the opacity to exactly 0.
    engine::Engine::RunFrames(2, kDt);
    EXPECT_EQ(calls.back(), "new");
    EXPECT_EQ(fade->alpha, 0.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(CameraFadeTest, UnforcedFirstFadeKeepsItsDelay) {
    CameraFade::FadeIn(0.25f, Log("done"), false, 0.25f);
    CameraFade* fade = CameraFade::Instance();
    engine::Engine::RunFrames(2, kDt);  // the delay runs out; nothing moves
    EXPECT_EQ(fade->alpha, 0.0f);
    // Two frames for the 0.25 s fade; the callback needs a fifth frame, as completion is noticed
    // one frame after black is reached.
    engine::Engine::RunFrames(2, kDt);
    EXPECT_EQ(fade->alpha, 1.0f);
    EXPECT_TRUE(calls.empty());
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
}

TEST_F(CameraFadeTest, FinishedJobsAreReused) {
    CameraFade::FadeInToOut(0, 0, 0);
    engine::Engine::RunFrames(3, kDt);
    ASSERT_EQ(CameraFade::cacheData.size(), 2u);
    // Remembered before FadeIn, which takes its job from the front of the cache and leaves one
    // behind.
    const CameraFade::FadeJob first = CameraFade::cacheData[0];
    CameraFade::FadeIn(0.5f);
    EXPECT_EQ(CameraFade::Instance()->currentFadeDatas.at(0), first);
    EXPECT_EQ(CameraFade::cacheData.size(), 1u);
}

TEST_F(CameraFadeTest, ThrowingCallbackDoesNotStallTheQueue) {
    int completed = 0;
    CameraFade::FadeCompleteCallBack = CallBack<>::Bind(&completed, [&] { ++completed; });
    // The exception comes out of the switch callback of the first job. That job must already have
    // left the queue by then, or the next frame would run it again instead of the fade-out.
    CameraFade::FadeInToOut(0, 0, 0, CallBack<>::Bind(&completed, [] { throw std::runtime_error("switch failed"); }),
                            Log("out"));
    engine::Engine::RunFrame(kDt);  // the host logs the exception
    // The completion callback waits for the whole queue, and the fade-out is still pending.
    EXPECT_EQ(completed, 0);
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(calls, std::vector<std::string>{"out"});
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(CameraFade::cacheData.size(), 2u);
}

TEST_F(CameraFadeTest, OverlayDrawsBlackOverTheScreenWithOpacityAlpha) {
    engine::Screen::width = 800;
    engine::Screen::height = 600;
    CameraFade::FadeIn(0.5f);
    // One frame of a 0.5 s fade gives opacity 0.125 / 0.5 = 0.25, the alpha expected in the draw
    // call below.
    engine::Engine::RunFrame(kDt);

    const engine::Texture2D* tex = CameraFade::Instance()->crossfadeTexture.get();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 1);
    EXPECT_EQ(tex->height(), 1);
    EXPECT_EQ(tex->format(), engine::Texture2D::Format::RGB24);
    EXPECT_FALSE(tex->mipChain());
    EXPECT_EQ(tex->GetPixel(0, 0), engine::Color::black());
    // Pixels set on a texture reach the graphics side only through Apply.
    EXPECT_GE(tex->applyCount(), 1);

    const auto& pass = engine::GUI::LastPass();
    ASSERT_EQ(pass.size(), 1u);
    EXPECT_EQ(pass[0].kind, "Texture");
    EXPECT_EQ(pass[0].texture, tex);
    EXPECT_EQ(pass[0].rect, (engine::Rect{0, 0, 800, 600}));
    // The black comes from the texture; the GUI colour is white and contributes only the alpha.
    EXPECT_EQ(pass[0].color, (engine::Color{1, 1, 1, 0.25f}));
    // Later GUI code draws with its own colour.
    EXPECT_EQ(engine::GUI::color, engine::Color::white());
}

TEST_F(CameraFadeTest, ClearOverlayIsNotDrawn) {
    CameraFade::Instance();
    engine::Engine::RunFrame(kDt);
    EXPECT_TRUE(engine::GUI::LastPass().empty());

    // The first frame ends at opacity 1 and draws once, the second ends at 0 and draws nothing.
    CameraFade::FadeInToOut(0, 0, 0);
    engine::Engine::RunFrame(kDt);
    EXPECT_EQ(engine::GUI::LastPass().size(), 1u);
    engine::Engine::RunFrame(kDt);
    EXPECT_TRUE(engine::GUI::LastPass().empty());
}

TEST_F(CameraFadeTest, InstanceLivesOnItsOwnObjectAndIsRecreated) {
    CameraFade* fade = CameraFade::Instance();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->gameObject()->name(), "[CameraFade]");
    EXPECT_FALSE(fade->gameObject()->keptAcrossLoads());
    EXPECT_EQ(CameraFade::Instance(), fade);

    // Destroyed at once and not at the end of the frame, so the next Instance() call has to notice
    // the dead object and build a new one.
    engine::GameObject::DestroyImmediate(fade->gameObject());
    CameraFade* again = CameraFade::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsDestroyed());
    EXPECT_EQ(again->alpha, 0.0f);
    // The search by name finds the new object, so the destroyed one is no longer registered under
    // it.
    EXPECT_EQ(engine::GameObject::Find("[CameraFade]"), again->gameObject());
}

}  // namespace
