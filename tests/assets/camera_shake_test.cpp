/*
 * Steps two kinds of camera shake at 1/60 s a frame and checks how far they move the camera and
 * where they leave it. CameraShoke is a component: Init hands it the object to move, Shoke starts
 * the shake, and an UpdateShoke after each RunFrame uses up its time. CameraTool keeps its state
 * in static members and moves the camera from a timer, so its tests share a fixture that puts this
 * state back before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Timer.h"
#include "assets/CameraShoke.h"
#include "assets/CameraTool.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace {

constexpr float kDt = 1.0f / 60;

TEST(CameraShoke, ShakesWithinTheWeightedRadiusThenReturnsToOrigin) {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    auto* shoke = cam->AddComponent<CameraShoke>();
    shoke->Init(cam);
    // Each weight counts as a share of the sum, so x takes 2/4 of the shake, y and z 1/4. For x
    // that gives -0.05 plus or minus 0.1, a range of -0.15 to 0.05.
    const engine::Vector3 weight{2, 1, 1};  // sum 4
    const engine::Vector3 offset{-0.1f, 0, 0.1f};
    shoke->Shoke(0.04f, 0.2f, 1.0f, offset, weight);

    int shakenFrames = 0;
    // The time left runs 0.04, 0.023, 0.007, -0.01, so the loop ends after three frames. The bound
    // of 10 only stops a shake that fails to run out.
    for (int i = 0; i < 10 && shoke->n_shake > 0; ++i) {
        engine::Engine::RunFrame(kDt);
        shoke->UpdateShoke();
        ++shakenFrames;
        const engine::Vector3 p = cam->transform()->localPosition();
        // Per axis: (r * amount + offset) * w / s with |r| <= 1.
        EXPECT_LE(std::fabs(p.x - offset.x * 2 / 4), 0.2f * 2 / 4 + 1e-6f);
        EXPECT_LE(std::fabs(p.y - offset.y / 4), 0.2f / 4 + 1e-6f);
        EXPECT_LE(std::fabs(p.z - offset.z / 4), 0.2f / 4 + 1e-6f);
    }
    EXPECT_EQ(shakenFrames, 3);  // 0.04 s in frames of 1/60 s
    // Running out of time does not itself move the camera back. It takes this further call, which
    // also turns the negative remainder into exactly 0.
    shoke->UpdateShoke();
    EXPECT_EQ(cam->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_EQ(shoke->n_shake, 0.0f);
}

TEST(CameraShoke, ZeroWeightsLeaveTheTransformAndTimeAlone) {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->transform()->SetLocalPosition({1, 2, 3});
    auto* shoke = cam->AddComponent<CameraShoke>();
    shoke->Init(cam);
    // The weights add up to 0, which cannot serve as a divisor, so the position and the whole
    // second of time must stay untouched.
    shoke->Shoke(1.0f, 0.5f, 1.0f, {0, 0, 0}, {0, 0, 0});
    for (int i = 0; i < 5; ++i) {
        engine::Engine::RunFrame(kDt);
        shoke->UpdateShoke();
    }
    EXPECT_EQ(cam->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(shoke->n_shake, 1.0f);
}

TEST(CameraShoke, WithoutTransformNothingHappens) {
    engine::GameObject* go = engine::GameObject::Create("Owner");
    // Init is not called, so the component has no transform to move and must not use up its time
    // either.
    auto* shoke = go->AddComponent<CameraShoke>();
    shoke->Shoke(1.0f, 0.5f, 1.0f, {0, 0, 0}, {1, 1, 1});
    shoke->UpdateShoke();
    EXPECT_EQ(shoke->n_shake, 1.0f);
}

class CameraToolTest : public ::testing::Test {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
    static void Restore() {
        Timer::DestroyAllTimer();
        // True means that no shake is running; the loops below wait for it.
        CameraTool::_lock = true;
        CameraTool::ts = nullptr;
        CameraTool::te.reset();
    }
    // One frame with the timers advanced, as the application's update does.
    static void Frame() {
        engine::Engine::RunFrame(kDt);
        Timer::Update();
    }
};

TEST_F(CameraToolTest, ShakeMovesAroundTheOldPositionAndPutsItBack) {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    const engine::Vector3 home{5, 1, -10};
    cam->transform()->SetPosition(home);
    CameraTool::shake(cam->transform(), 0.5f, 0.09f);  // budget 0.045 s: 5 moving ticks, then back
    EXPECT_EQ(Timer::m_timers.size(), 1u);

    bool moved = false;
    int frames = 0;
    while (!CameraTool::_lock && frames < 100) {
        // Read before the frame, since the tick may change intensity after using it.
        const float radius = CameraTool::intensity;
        Frame();
        ++frames;
        // The sixth frame sets _lock and restores the position, so the distance is measured on the
        // five moving ticks only.
        if (!CameraTool::_lock) {
            const engine::Vector3 d = cam->transform()->position() - home;
            EXPECT_LE(d.magnitude(), radius + 1e-5f);
            moved = moved || d.magnitude() > 0;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(cam->transform()->position(), home);
    EXPECT_TRUE(Timer::m_timers.empty());
}

TEST_F(CameraToolTest, SecondShakeStillReturnsToTheFirstRestPosition) {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    const engine::Vector3 home{0, 0, -10};
    cam->transform()->SetPosition(home);
    CameraTool::shake(cam->transform(), 1.0f, 0.05f);
    Frame();
    Frame();
    // The camera may be displaced by now. Taking its current position as the rest position would
    // leave it there for good, so the first one has to be kept.
    CameraTool::shake(cam->transform(), 1.0f, 0.05f);
    EXPECT_EQ(Timer::m_timers.size(), 1u);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(CameraTool::_lock);
    EXPECT_EQ(cam->transform()->position(), home);
    EXPECT_TRUE(Timer::m_timers.empty());
}

TEST_F(CameraToolTest, DestroyedTransformStopsTheShakeFromMoving) {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    CameraTool::shake(cam->transform(), 1.0f, 1.0f);
    engine::GameObject::DestroyImmediate(cam);
    for (int i = 0; i < 3; ++i) Frame();  // ticks find no transform
    EXPECT_FALSE(CameraTool::ts);
}

}  // namespace
