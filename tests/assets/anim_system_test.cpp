/*
 * Tests the tween system and its easing curves by driving the engine with fixed time steps and
 * comparing object state with values worked out by hand. A test starts tweens through AnimSystem's
 * static calls; the running ones sit in the singleton's animList, RunFrames advances them, and a
 * finished or stopped tween leaves that list. Callbacks write into captured locals, so the tests
 * can count ends and check their order. Engine state is shared between tests, which is why the
 * fixture resets it around them; the curve and quaternion tests need no frames and no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "assets/AnimInterp.h"
#include "assets/AnimSystem.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteRenderer.h"
#include "support/LogCapture.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

class Tween : public ::testing::Test {
protected:
    // The engine is static state, so it is reset before as well as after a test: the timeScale of
    // 0 that one test sets, for example, would otherwise stop the tweens of the next.
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
    // 0.25 has an exact binary form, so four steps add up to exactly 1 s and a 1 s tween ends on
    // its fourth frame. With steps like 0.05 or 0.1 a test has to allow for rounding.
    static void Frames(int n, float dt = 0.25f) { engine::Engine::RunFrames(n, dt); }
    static Vector3 Pos(GameObject* go) { return go->transform()->localPosition(); }
};

TEST(AnimInterp, EveryCurveStartsAtTheStartAndEndsAtTheEnd) {
    for (int i = 0; i <= 32; ++i) {
        const auto type = static_cast<InterpType>(i);
        // Entries 25 to 28 get a tolerance of 0.001 of the range of 100 plus 0.001, so 0.101.
        // InExpo shows why: its spot value of 3.025 at half time is 100 * 2^-5 = 3.125 less 0.1,
        // and the same offset leaves the curve at 99.9 at its end.
        const bool expo = i >= 25 && i <= 28;
        const float tolerance = expo ? 0.001f * 100 + 1e-3f : 1e-3f;
        EXPECT_NEAR(AnimInterp::Get(type, 10, 110, 0, 2), 10, tolerance) << i;
        EXPECT_NEAR(AnimInterp::Get(type, 10, 110, 2, 2), 110, tolerance) << i;
    }
}

TEST(AnimInterp, SpotValuesOfTheCurves) {
    // Worked by hand: InoutQuad at 0.25 is 2 * 0.25^2 = 0.125 of the way, so 12.5. OutInCubic runs
    // an out curve over the first half; at 0.25 it is halfway through that, 1 - 0.5^3 = 0.875 of
    // 50, so 43.75. OutBounce at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
    struct Case {
        InterpType type;
        float t;
        float expected;  // from 0 to 100 over 1 s
    } cases[] = {
        {InterpType::Linear, 0.25f, 25},      {InterpType::Default, 2.0f, 100},  // linear clamps
        {InterpType::InQuad, 0.5f, 25},       {InterpType::OutQuad, 0.5f, 75},
        {InterpType::InoutQuad, 0.25f, 12.5f}, {InterpType::InCubic, 0.5f, 12.5f},
        {InterpType::OutInCubic, 0.5f, 50},   {InterpType::OutInCubic, 0.25f, 43.75f},
        {InterpType::InOutSine, 0.5f, 50},    {InterpType::InSine, 1.0f, 100},
        {InterpType::OutBounce, 0.5f, 76.5625f}, {InterpType::InExpo, 0.5f, 3.025f},
        {InterpType::OutInBounce, 0.5f, 50},  {InterpType::InOutQuint, 0.5f, 50},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AnimInterp::Get(c.type, 0, 100, c.t, 1), c.expected, 0.01f) << static_cast<int>(c.type);
    EXPECT_FLOAT_EQ(AnimInterp::Get(InterpType::OutBack, 0, 100, 0, 0), 100);  // no duration: the end
}

TEST_F(Tween, DelayHoldsTheStartValueThenTheFullDurationRuns) {
    GameObject* go = GameObject::Create("Box");
    AnimSystem::Move(go, Vector3{0, 0, 0}, Vector3{100, 0, 0}, 1.0f, 1.0f);
    Frames(4);  // the delay
    EXPECT_EQ(Pos(go).x, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(Pos(go).x, 25);  // the first frame after the delay runs 0.25 s of the pass
    Frames(2);
    EXPECT_FLOAT_EQ(Pos(go).x, 75);
    EXPECT_FALSE(AnimSystem::GetInstance()->animList.empty());
    Frames(1);
    EXPECT_FLOAT_EQ(Pos(go).x, 100);
    EXPECT_TRUE(AnimSystem::GetInstance()->animList.empty());
}

TEST_F(Tween, RepeatKindsAndCounts) {
    GameObject* go = GameObject::Create("Box");
    int loops = 0, once = 0, endless = 0;
    // Two frames make one 0.5 s pass. The count of 3 gives six frames of running, with a callback
    // at the end of each pass and none after the third.
    AnimSystem::Scale(go, Vector3{1, 1, 1}, Vector3{2, 2, 2}, 0.5f, InterpType::Linear, false, RepeatType::Loop, 3, 0,
                      [&](const ObjectArray&) { ++loops; });
    // Once wins over the count of 5: one pass, one callback.
    AnimSystem::CustomMethodToFloat([](float) {}, 0, 1, 0.5f, 0, InterpType::Linear, false, RepeatType::Once, 5,
                                    [&](const ObjectArray&) { ++once; });
    // A count of -1 repeats without end, so 20 frames at two per pass give ten callbacks. The
    // handle is kept to stop the tween later.
    auto forever = AnimSystem::CustomMethodToFloat([](float) {}, 0, 1, 0.5f, 0, InterpType::Linear, false,
                                                   RepeatType::Loop, -1, [&](const ObjectArray&) { ++endless; });
    Frames(20);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(endless, 10);
    AnimSystem::StopAnim(forever);
    Frames(4);
    EXPECT_EQ(endless, 10);
}

TEST_F(Tween, PingPongGoesThereAndBackButColoursRestart) {
    GameObject* go = GameObject::Create("Box");
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    AnimSystem::Move(go, Vector3{0, 0, 0}, Vector3{100, 0, 0}, 0, 1.0f, true, InterpType::Linear, false,
                     RepeatType::PingPang, 2);
    AnimSystem::ColorTo(go, Color{0, 0, 0, 1}, Color{1, 1, 1, 1}, 1.0f, 0, InterpType::Linear, true, false,
                        RepeatType::PingPang, 2);
    Frames(4);
    EXPECT_FLOAT_EQ(Pos(go).x, 100);
    Frames(2);
    EXPECT_FLOAT_EQ(Pos(go).x, 50);  // on the way back
    EXPECT_FLOAT_EQ(sr->color().r, 0.5f);  // second pass from the start colour again
    // Halfway through the second pass a restart and a way back both give 0.5, so the check above
    // can't tell them apart. One frame later they differ: 0.75 when the colour runs from the start
    // again, 0.25 on the way back.
    Frames(1);
    EXPECT_FLOAT_EQ(sr->color().r, 0.75f);
    Frames(1);
    EXPECT_FLOAT_EQ(Pos(go).x, 0);
}

TEST_F(Tween, UIAlphaFadesEveryGraphicBelowKeepingItsColourAndSkipsMasks) {
    GameObject* win = GameObject::CreateFromDescription(nlohmann::json::parse(R"({"name": "Win",
        "components": [{"type": "RectTransform"}, {"type": "Image", "values": {"m_color": [1, 0, 0, 1]}}],
        "children": [{"name": "Off", "active": false, "components": [{"type": "RectTransform"},
                        {"type": "Text", "values": {"m_color": [0, 1, 0, 1]}}]},
                     {"name": "Masked", "components": [{"type": "RectTransform"},
                        {"type": "Image", "values": {"m_color": [0, 0, 1, 1]}}, {"type": "Mask"}]}]})"));
    // The start alpha of 0 is applied inside the call, which is why the colours are checked before
    // a frame has run. The inactive child is reached too; the one with a Mask keeps its alpha of
    // 1.
    AnimSystem::UIAlpha(win, 0.0f, 1.0f, 0.15f);
    auto* own = win->GetComponent<engine::Image>();
    auto* off = win->transform()->Find("Off")->gameObject()->GetComponent<engine::Graphic>();
    auto* masked = win->transform()->Find("Masked")->gameObject()->GetComponent<engine::Graphic>();
    EXPECT_EQ(own->color(), (Color{1, 0, 0, 0}));
    EXPECT_EQ(off->color(), (Color{0, 1, 0, 0}));
    EXPECT_EQ(masked->color(), (Color{0, 0, 1, 1}));
    Frames(1, 0.05f);
    EXPECT_NEAR(own->color().a, 1.0f / 3, 1e-5);
    Frames(3, 0.05f);
    EXPECT_EQ(own->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(off->color(), (Color{0, 1, 0, 1}));
}

TEST_F(Tween, WorldMoveFollowsItsEndTransformUntilItIsDestroyed) {
    GameObject* go = GameObject::Create("Box");
    GameObject* end = GameObject::Create("End");
    end->transform()->SetPosition({100, 0, 0});
    // With an end transform given, its world position replaces the end vector of 10 for as long as
    // it exists.
    AnimSystem::Move(go, Vector3{0, 0, 0}, Vector3{10, 0, 0}, 0, 1.0f, false, InterpType::Linear, false,
                     RepeatType::Once, -1, end->transform());
    Frames(1);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 25);
    end->transform()->SetPosition({200, 0, 0});
    Frames(1);
    // Half the time has run, and the value is half of 0 to 200: the end is read again while the
    // tween runs, and the path is measured from the original start, not from the 25 reached
    // before.
    EXPECT_FLOAT_EQ(go->transform()->position().x, 100);
    GameObject::DestroyImmediate(end);
    Frames(1);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 7.5f);  // the stored end point
}

TEST_F(Tween, StopByObjectWithCallbackCallsEachMatchingTweenOnceInOrder) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    std::vector<std::string> calls;
    auto cb = [&](const char* tag) { return [&calls, tag](const ObjectArray&) { calls.push_back(tag); }; };
    AnimSystem::Move(a, std::nullopt, Vector3{1, 0, 0}, 0, 1, true, InterpType::Linear, false, RepeatType::Once, -1,
                     nullptr, cb("a1"));
    AnimSystem::Move(b, std::nullopt, Vector3{1, 0, 0}, 0, 1, true, InterpType::Linear, false, RepeatType::Once, -1,
                     nullptr, cb("b"));
    AnimSystem::Scale(a, std::nullopt, Vector3{2, 2, 2}, 1, InterpType::Linear, false, RepeatType::Once, -1, 0,
                      cb("a2"));
    // Both tweens of a end here without a frame run, in the order they were started, and b's stays
    // in the list.
    AnimSystem::StopAnim(a, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(AnimSystem::GetInstance()->animList.size(), 1u);
    Frames(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b"}));
}

TEST_F(Tween, FinishOnADelayedTweenAppliesTheEndAndCallsBack) {
    GameObject* go = GameObject::Create("Box");
    int called = 0;
    // No frame runs before FinishAnim, so the 3 s delay is still pending, and the endless loop
    // would not end by itself. The finish skips both: it sets the end exactly, though OutBack
    // overshoots on its way, calls back once and drops the tween.
    auto t = AnimSystem::Move(go, Vector3{0, 0, 0}, Vector3{5, 6, 7}, 3.0f, 1.0f, true, InterpType::OutBack, false,
                              RepeatType::Loop, -1, nullptr, [&](const ObjectArray&) { ++called; });
    AnimSystem::FinishAnim(t);
    EXPECT_EQ(Pos(go), (Vector3{5, 6, 7}));
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(AnimSystem::GetInstance()->animList.empty());
}

TEST_F(Tween, ADestroyedTargetIsLoggedOnceAndDroppedWhileOthersRun) {
    testsupport::LogCapture log;
    GameObject* doomed = GameObject::Create("Doomed");
    GameObject* other = GameObject::Create("Other");
    int called = 0;
    AnimSystem::Move(doomed, std::nullopt, Vector3{100, 0, 0}, 0, 1, true, InterpType::Linear, false,
                     RepeatType::Once, -1, nullptr, [&](const ObjectArray&) { ++called; });
    AnimSystem::Move(other, std::nullopt, Vector3{100, 0, 0}, 0, 1);
    Frames(1);
    GameObject::Destroy(doomed);
    Frames(4);
    EXPECT_EQ(called, 0);
    // An assert, because the next line indexes the list. The four frames after the loss give one
    // error, so the tween has to go on its first failure.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("AnimSystem Error ! targetName: Doomed Exception: ", 0), 0u) << log.Errors()[0];
    EXPECT_FLOAT_EQ(Pos(other).x, 100);
    EXPECT_TRUE(AnimSystem::GetInstance()->animList.empty());
}

TEST_F(Tween, BlinkTogglesTheObjectEverySpace) {
    GameObject* go = GameObject::Create("Box");
    AnimSystem::Blink(go, 0.2f, 1.0f);
    std::vector<bool> states;
    for (int i = 0; i < 12; ++i) {
        engine::Engine::RunFrame(0.1f);
        states.push_back(go->activeSelf());
    }
    // First toggle on the second frame; then the countdown runs from 0.2 until
    // it is below zero (0.2, 0.1, 0.0, -0.1) and toggles on the frame after.
    // The pass ends at 1 s (frame 10) with the object inactive.
    EXPECT_EQ(states, (std::vector<bool>{true, false, false, false, false, true, true, true, true, false, false,
                                         false}));
    EXPECT_TRUE(AnimSystem::GetInstance()->animList.empty());
}

TEST_F(Tween, ScaledAndUnscaledTime) {
    GameObject* go = GameObject::Create("Box");
    // -1 lies outside the tween's range of 0 to 1, so reading 0 later proves that the scaled tween
    // did call its method, with time standing still.
    float scaled = -1, unscaled = -1;
    AnimSystem::CustomMethodToFloat([&](float v) { scaled = v; }, 0, 1, 1.0f);
    AnimSystem::CustomMethodToFloat([&](float v) { unscaled = v; }, 0, 1, 1.0f, 0, InterpType::Linear, true);
    engine::Time::timeScale = 0;
    Frames(2);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    (void)go;
}

TEST_F(Tween, BezierPathsAndTheirFaults) {
    testsupport::LogCapture log;
    GameObject* go = GameObject::Create("Box");
    AnimSystem::BezierMove(go, Vector3{0, 0, 0}, Vector3{100, 0, 0}, {Vector3{50, 100, 5}}, 1.0f, InterpType::InQuad);
    // At half time the quadratic curve gives x = 0.5 * 50 + 0.25 * 100 = 50 and y = 0.5 * 100 =
    // 50; with InQuad applied, x would be 25. The control point's z of 5 would add 2.5, but both
    // ends have z 0 and the path keeps that.
    Frames(2);
    EXPECT_EQ(Pos(go), (Vector3{50, 50, 0}));  // the easing is ignored; the flat path stays flat
    GameObject* lost = GameObject::Create("Lost");
    // With an empty control list the fault is logged in the call itself, without throwing; the
    // tween still gets a frame, where it fails and is logged under its target's name.
    AnimSystem::BezierMove(lost, Vector3{0, 0, 0}, Vector3{1, 1, 1}, 1.0f, std::vector<float>{}, RepeatType::Once);
    EXPECT_TRUE(log.Contains("bezierInit(): v3Contral && floatContral == null"));
    Frames(1);
    EXPECT_TRUE(log.Contains("AnimSystem Error ! targetName: Lost"));
    GameObject* random = GameObject::Create("Random");
    AnimSystem::BezierMove(random, Vector3{0, 0, 0}, Vector3{10, 0, 0}, 1.0f, std::vector<float>{1, 1}, 0.0f,
                           InterpType::Linear, true, PathType::Bezier3);
    Frames(4);
    EXPECT_EQ(Pos(random), (Vector3{10, 0, 0}));
}

TEST_F(Tween, ValueToBuildsATweenFromItsParameters) {
    GameObject* go = GameObject::Create("Box");
    AnimSystem::AnimParamHash hash({AnimParamType::GameObj, go, AnimParamType::AnimType, AnimType::LocalScale,
                                    AnimParamType::FromV3, Vector3{1, 1, 1}, AnimParamType::ToV3, Vector3{3, 3, 3},
                                    AnimParamType::Time, 1.0f, AnimParamType::InteType, InterpType::Linear});
    AnimSystem::ValueTo(hash);
    Frames(2);
    EXPECT_EQ(go->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_THROW(AnimSystem::AnimParamHash({AnimParamType::Time}), std::invalid_argument);
    // The value's type must match too: Time takes a float, and the double 1.0 is rejected, not
    // converted.
    EXPECT_THROW(AnimSystem::AnimParamHash({AnimParamType::Time, 1.0}).GetAnimData(), std::invalid_argument);
}

TEST_F(Tween, UIKindsNeedARectTransform) {
    testsupport::LogCapture log;
    GameObject* plain = GameObject::Create("Plain");
    EXPECT_THROW(AnimSystem::UIMove(plain, std::nullopt, Vector3{1, 1, 0}), std::invalid_argument);
    // This call accepts the plain object and fails as it runs. The tween isn't dropped, unlike one
    // whose target was destroyed: two frames, two errors.
    AnimSystem::UISizeDelta(plain, engine::Vector2{0, 0}, engine::Vector2{10, 10}, 1.0f);
    Frames(2);
    EXPECT_EQ(log.Errors().size(), 2u);  // once a frame
    GameObject* ui = GameObject::Create("Ui");
    auto* rt = ui->AddComponent<engine::RectTransform>();
    AnimSystem::UIMove(ui, std::nullopt, Vector3{40, 80, 0}, 1.0f);
    Frames(2);
    EXPECT_EQ(rt->anchoredPosition(), (engine::Vector2{20, 40}));
}

TEST_F(Tween, CallbacksAndCustomMethodsAreGuardedAndMayStartTweens) {
    testsupport::LogCapture log;
    GameObject* go = GameObject::Create("Box");
    bool chained = false;
    AnimSystem::CustomMethodToFloat([](float) { throw std::runtime_error("method broke"); }, 0, 1, 0.25f, 0,
                                    InterpType::Linear, false, RepeatType::Once, -1, [&](const ObjectArray&) {
                                        // The callback adds to the list while the pass is walking
                                        // it. Throwing comes last, so the new tween and the flag
                                        // are in place before the exception is caught and logged.
                                        AnimSystem::Move(go, std::nullopt, Vector3{1, 0, 0}, 0, 0);
                                        chained = true;
                                        throw std::runtime_error("callback broke");
                                    });
    Frames(1);
    EXPECT_TRUE(chained);
    EXPECT_TRUE(log.Contains("method broke"));
    EXPECT_TRUE(log.Contains("callback broke"));
    EXPECT_EQ(Pos(go).x, 1);  // the new tween ran later in the same pass (duration 0: the end at once)
    EXPECT_TRUE(AnimSystem::GetInstance()->animList.empty());
}

}  // namespace

namespace {

TEST_F(Tween, RotationsEaseTheirAnglesAndTakeNoPath) {
    testsupport::LogCapture log;
    GameObject* go = GameObject::Create("Box");
    AnimSystem::Rotate(go, Vector3{0, 0, 0}, Vector3{0, 0, 90}, 1.0f, 0, true, InterpType::Linear);
    GameObject* other = GameObject::Create("Other");
    // A path type is set but no control points. For a rotation the path must be ignored: half time
    // gives the plain 45 degrees and nothing is logged, where a Bezier move without control points
    // logs an error.
    AnimSystem::ValueTo(AnimSystem::AnimParamHash(
        {AnimParamType::GameObj, other, AnimParamType::AnimType, AnimType::LocalRotate, AnimParamType::PathType,
         PathType::Bezier2, AnimParamType::ToV3, Vector3{90, 0, 0}, AnimParamType::Time, 1.0f,
         AnimParamType::InteType, InterpType::Linear}));
    Frames(2);
    const Vector3 e = go->transform()->localRotation().eulerAngles();
    EXPECT_NEAR(e.z, 45, 1e-3);
    EXPECT_NEAR(other->transform()->localRotation().eulerAngles().x, 45, 1e-3);
    EXPECT_TRUE(log.Errors().empty());
    Frames(2);
    EXPECT_NEAR(go->transform()->localRotation().eulerAngles().z, 90, 1e-3);
}

TEST(Quaternion, EulerAnglesTurnBackIntoTheRotation) {
    for (const Vector3& deg : {Vector3{10, 20, 30}, Vector3{80, 200, 300}, Vector3{0, 0, 0}, Vector3{350, 5, 179}}) {
        const engine::Quaternion q = engine::Quaternion::Euler(deg);
        const engine::Quaternion back = engine::Quaternion::Euler(q.eulerAngles());
        const float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
        // q and -q are the same rotation, so the dot product of the two unit quaternions may be 1
        // or -1; hence the fabs.
        EXPECT_NEAR(std::fabs(dot), 1, 1e-4) << deg.ToString();
    }
}

}  // namespace

TEST_F(Tween, PausedTweenKeepsItsStateAndRestartRunsItFromTheStartAgain) {
    GameObject* go = GameObject::Create("spinner");
    AnimHandle t = AnimSystem::Move(go, Vector3(0, 0, 0), Vector3(0, 100, 0), 0, 1.0f);
    Frames(2);  // 0.5 s
    AnimSystem::Pause(t);
    EXPECT_FALSE(AnimSystem::IsPlaying(t));
    Frames(4);
    EXPECT_NEAR(Pos(go).y, 50.0f, 1e-3);  // paused where it was
    // Restart clears the progress, not just the pause: one frame later y is 25, where a resumed
    // tween would be at 75.
    AnimSystem::Restart(t);
    EXPECT_TRUE(AnimSystem::IsPlaying(t));
    Frames(1);
    EXPECT_NEAR(Pos(go).y, 25.0f, 1e-3);  // from its start
    // Paused and restarted inside one pass (from a callback): it stays, once.
    GameObject* other = GameObject::Create("other");
    AnimSystem::Move(other, Vector3(0, 0, 0), Vector3(1, 0, 0), 0, 0.25f, true, InterpType::Default, false,
                     RepeatType::Once, -1, nullptr, [t](const ObjectArray&) {
                         // t is paused and put back while the frame's pass is still going over the
                         // list. It must neither be lost nor be listed twice, which the count of 1
                         // checks.
                         AnimSystem::Pause(t);
                         AnimSystem::Restart(t);
                     });
    Frames(1);
    EXPECT_TRUE(AnimSystem::IsPlaying(t));
    EXPECT_EQ(std::count(AnimSystem::GetInstance()->animList.begin(), AnimSystem::GetInstance()->animList.end(), t), 1);
    Frames(4);  // one second from the restart in the pass
    EXPECT_FALSE(AnimSystem::IsPlaying(t));
    EXPECT_NEAR(Pos(go).y, 100.0f, 1e-3);
}
