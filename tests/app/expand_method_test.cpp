/*
 * Exercises the ExpandMethod helpers on small object trees, plain vectors, animators and particle
 * effects. Tree tests parent a few GameObjects and check how far a call reaches; vector tests
 * compare against hand-worked results; animator tests move time forward with Advance or RunFrame
 * and look at the fade between steps. Tests that use an animator or particle systems end with
 * Engine::Reset, so that their objects and clock do not carry over into the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/ExpandMethod.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "support/LogCapture.h"

namespace {

using engine::Vector3;

// Compares with a tolerance because the sine and cosine of a right angle are not exact in float:
// cos(90°) comes out near -4e-8 instead of 0.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

// Three levels are used because a helper that handled only direct children would leave grand
// unchanged. The last argument of SetScale decides whether descendants get the same local scale.
TEST(ExpandMethod, SetLayerAndScaleReachDescendants) {
    auto* root = engine::GameObject::Create("root");
    auto* child = engine::GameObject::Create("child");
    auto* grand = engine::GameObject::Create("grand");
    child->transform()->SetParent(root->transform());
    grand->transform()->SetParent(child->transform());
    ExpandMethod::SetLayer(root, 5);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(grand->layer(), 5);

    ExpandMethod::SetScale(root->transform(), {2, 2, 2}, false);
    EXPECT_EQ(root->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(grand->transform()->localScale(), Vector3(1, 1, 1));
    ExpandMethod::SetScale(root->transform(), {3, 3, 3}, true);
    EXPECT_EQ(grand->transform()->localScale(), Vector3(3, 3, 3));

    ExpandMethod::SetActiveOptimize(child, false);
    EXPECT_FALSE(child->activeSelf());
    // Repeating the state the object already has must leave it as it is.
    ExpandMethod::SetActiveOptimize(child, false);
    EXPECT_FALSE(child->activeSelf());
    ExpandMethod::SetActiveOptimize(child, true);
    EXPECT_TRUE(child->activeSelf());
}

// Vector3RotateInXZ turns +x towards +z and Vector3RotateInXZ2 turns it towards -z; y passes
// through untouched.
TEST(ExpandMethod, RotationsInTheXZPlane) {
    ExpectNear(ExpandMethod::Vector3RotateInXZ({1, 7, 0}, 90), {0, 7, 1});
    ExpectNear(ExpandMethod::Vector3RotateInXZ2({1, 7, 0}, 90), {0, 7, -1});
    ExpectNear(ExpandMethod::Vector3RotateInXZ({0, 0, 1}, 180), {0, 0, -1});
    // The first point turns about the second in the direction of Vector3RotateInXZ2. Its offset
    // (1, 0) in x and z becomes (0, -1), and adding the centre gives x 1 and z -1. The height 4 is
    // the point's own, not the centre's 9.
    ExpectNear(ExpandMethod::PostionRotateInXZ({2, 4, 0}, {1, 9, 0}, 90), {1, 4, -1});
}

// The angle runs from dir to aim in the direction of Vector3RotateInXZ2 and stays between 0 and
// 360. From +x to -z is therefore 90, and from +x to +z is 270, not -90.
TEST(ExpandMethod, RotationAngleCases) {
    struct Case {
        Vector3 dir, aim;
        float angle;
    };
    // Makes (h, 0, -h) a vector of length 1, halfway between +x and -z.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, 270},  {{1, 0, 0}, {0, 0, -1}, 90}, {{1, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {-1, 0, 0}, 180}, {{0, 0, 1}, {1, 0, 0}, 90},  {{1, 0, 0}, {h, 0, -h}, 45},
    };
    for (const auto& c : cases) {
        float a = ExpandMethod::GetRotationAngle(c.dir, c.aim);
        // An arc cosine of a product rounded just past 1 or -1 is NaN, and equal or opposite
        // directions come closest to that.
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.angle, 1e-3) << c.dir.ToString() << " " << c.aim.ToString();
    }
}

TEST(ExpandMethod, SaveStringsUseDefaultNumberText) {
    EXPECT_EQ(ExpandMethod::ToSaveString(Vector3(1, 0.5f, -2)), "1|0.5|-2");
    EXPECT_EQ(ExpandMethod::ToSaveString(engine::Vector2(0.1f, 1234567)), "0.1|1234567");
    EXPECT_EQ(ExpandMethod::ToSaveString(engine::Color{1, 0, 0.25f, 1}), "1|0|0.25|1");
    EXPECT_EQ(ExpandMethod::ToSaveString(std::vector<std::string>{"a", "b", "c"}), "a|b|c");
    EXPECT_EQ(ExpandMethod::ToSaveString(std::vector<std::string>{}), "");
    // Up to seven significant digits are kept, so 1/3 ends after seven threes. The exponent form
    // starts at 1E+07 and at 1E-05, with at least two exponent digits, while 1234567 and 0.0001
    // stay plain. Negative zero loses its sign.
    const std::pair<float, const char*> numbers[] = {
        {1.0f / 3, "0.3333333"}, {1e-5f, "1E-05"},  {0.0001f, "0.0001"}, {1e7f, "1E+07"},
        {-0.0f, "0"},            {3.5e20f, "3.5E+20"}, {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const auto& [v, text] : numbers) EXPECT_EQ(ExpandMethod::FloatText(v), text);
}

}  // namespace

namespace {

class AnimatorHelpers : public ::testing::Test {
protected:
    void TearDown() override { engine::Engine::Reset(); }
    // The numbers are state lengths in seconds, followed by the layer where it is not 0. The first
    // state added to a layer is its current one, so Idle plays at once on layer 0 and Wave on
    // layer 1.
    engine::Animator* Make() {
        auto* a = engine::GameObject::Create("model")->AddComponent<engine::Animator>();
        a->AddState("Idle", 2);
        a->AddState("Run", 1);
        a->AddState("Wave", 4, 1);
        return a;
    }
};

// The fade length is a fraction of the current state's length, so 0.5 over the 2 s Idle lasts 1 s.
TEST_F(AnimatorHelpers, CrossFadeSkipsAStateAlreadyPlayingOrComing) {
    engine::Animator* a = Make();
    ExpandMethod::CustomCrossFade(a, "Idle", 0, 0.5f);  // already current
    EXPECT_FALSE(a->IsInTransition(0));
    ExpandMethod::CustomCrossFade(a, "Run", 0, 0.5f);  // over half of Idle's 2 s
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Run"));
    a->Advance(0.5f);
    ExpandMethod::CustomCrossFade(a, "Run", 0, 0.5f);  // already coming: the fade goes on
    a->Advance(0.5f);
    // If the second request had restarted the fade, only half of it would be over by now.
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);  // 1 s of a 1 s state
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Wave"));  // other layers are their own

    testsupport::LogCapture log;
    ExpandMethod::CustomCrossFade(a, "Fly", 0, 0.5f);
    ExpandMethod::CustomCrossFade(a, "Run", 5, 0.5f);
    ExpandMethod::CustomCrossFade(nullptr, "Run", 0, 0.5f);
    // An unknown state, a missing layer and a null animator give two warnings in all, and none of
    // them starts a fade or throws.
    EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 2u);
    EXPECT_FALSE(a->IsInTransition(0));
}

// During a fade the result is the fractional part of the current state's normalized time, not the
// share of the fade that has passed. Here the fade lasts 2 s: at its very start the result is
// already 0.25, and halfway through it is 0.75.
TEST_F(AnimatorHelpers, ProgressIsOneWithoutAFadeElseTheCurrentStatesFraction) {
    engine::Animator* a = Make();
    EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 1);
    a->Advance(4.5f);  // Idle at 2.25
    ExpandMethod::CustomCrossFade(a, "Run", 0, 1);
    EXPECT_FLOAT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 0.25f);
    a->Advance(1);  // Idle at 2.75, still fading
    EXPECT_FLOAT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 0.75f);
    a->Advance(1);  // the fade is over
    EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(a, 0), 1);
    // A missing layer or a null animator counts as finished, so code that waits for 1 does not
    // hang.
    EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(a, 7), 1);
    EXPECT_EQ(ExpandMethod::GetCrossFadeProgress(nullptr, 0), 1);
    // The frame loop moves it with scaled time.
    ExpandMethod::CustomCrossFade(a, "Idle", 0, 4);
    engine::Engine::RunFrame(0.25f);
    // One frame of 0.25 s on the 2 s Idle gives 0.125. The fade takes 4 times Run's 1 s, so Idle
    // is still the next state.
    EXPECT_FLOAT_EQ(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.125f);
}

// mid has no effect, so the walk must go on through objects without one. leaf has two, so taking
// only the first component of an object would miss c.
TEST(ParticleHelpers, RecursionReachesEveryDescendantEffect) {
    auto* root = engine::GameObject::Create("fx");
    auto* mid = engine::GameObject::Create("mid");  // no effect of its own
    auto* leaf = engine::GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    auto* a = root->AddComponent<engine::ParticleSystem>();
    auto* b = leaf->AddComponent<engine::ParticleSystem>();
    auto* c = leaf->AddComponent<engine::ParticleSystem>();
    ExpandMethod::RecursionPlay(root);
    for (auto* p : {a, b, c}) EXPECT_TRUE(p->isPlaying());
    ExpandMethod::RecursionPause(mid);  // from the middle: only below it
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPaused() && c->isPaused());
    EXPECT_FALSE(b->isPlaying());
    // Playing a paused effect resumes it and clears the paused state.
    ExpandMethod::RecursionPlay(leaf);
    EXPECT_TRUE(b->isPlaying() && !b->isPaused());
    ExpandMethod::RecursionStop(root);
    for (auto* p : {a, b, c}) EXPECT_FALSE(p->isPlaying() || p->isPaused());
    ExpandMethod::RecursionPlay(nullptr);
    // There is no fixture to do this here. The checks above are EXPECTs, which let the test run on
    // to this line; a failing ASSERT would return before it.
    engine::Engine::Reset();
}

}  // namespace
