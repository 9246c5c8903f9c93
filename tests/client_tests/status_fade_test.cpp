// The faded status switch with the real camera fade, on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "ClientFixture.h"
#include "assets/AssetsSetup.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/TypeRegistry.h"
#include "support/UpwardFakes.h"

namespace {

std::vector<std::string> g_trace;

struct HallStatus : IApplicationStatus {
    void OnEnterStatus() override { g_trace.push_back("hall.enter"); }
    void OnExitStatus() override { g_trace.push_back("hall.exit"); }
};
struct DigStatus : IApplicationStatus {
    void OnEnterStatus() override { g_trace.push_back("ruins.enter"); }
};
MUSEUM_REGISTER_TYPE(HallStatus, IApplicationStatus);
MUSEUM_REGISTER_TYPE(DigStatus, IApplicationStatus);

class StatusFadeTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        g_trace.clear();
        AssetsSetup::Install();
        m_windows.SetEventSystemEnableFn = [](bool on) { g_trace.push_back(on ? "input.on" : "input.off"); };
        // The application object fans the frame out to the status machine.
        auto* app = engine::GameObject::Create("app");
        app->AddComponent<ApplicationManager>();  // Developing with no launch hooks: enters nothing
        ApplicationStatusManager::EnterStatus("HallStatus");  // no status yet: at once, no fade
        g_trace.clear();
    }

    testsupport::FakeWindowHost m_windows;
};

}  // namespace

TEST_F(StatusFadeTest, FadedSwitchRunsWhileBlackWithTheDefaultTimings) {
    ApplicationStatusManager::EnterStatus("DigStatus");
    EXPECT_EQ(g_trace, std::vector<std::string>{"input.off"});
    const float dt = 0.125f;  // exact in binary, so the frame of each step is exact
    engine::Engine::RunFrames(4, dt);  // 0.5 s of fade-in
    EXPECT_EQ(CameraFade::Instance()->alpha, 1.0f);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HallStatus");
    engine::Engine::RunFrame(dt);  // fully black: the switch step runs
    EXPECT_EQ(g_trace, (std::vector<std::string>{"input.off", "input.on", "hall.exit", "ruins.enter"}));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "DigStatus");
    engine::Engine::RunFrame(dt);  // the 0.1 s black pause
    EXPECT_EQ(CameraFade::Instance()->alpha, 1.0f);
    engine::Engine::RunFrames(4, dt);  // 0.4 s of fade-out (the last frame overshoots below 0)
    EXPECT_LT(CameraFade::Instance()->alpha, 0.01f);
    engine::Engine::RunFrame(dt);
    EXPECT_EQ(CameraFade::Instance()->alpha, 0.0f);
    EXPECT_TRUE(CameraFade::IsFading());
    engine::Engine::RunFrame(dt);
    EXPECT_FALSE(CameraFade::IsFading());
}

TEST_F(StatusFadeTest, SwitchToTheCurrentStatusDoesNothingAndForcedSwitchReenters) {
    ApplicationStatusManager::EnterStatus("HallStatus");
    engine::Engine::RunFrames(20, 0.125f);
    EXPECT_TRUE(g_trace.empty());
    ApplicationStatusManager::ForceEnterStatus<HallStatus>(false);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"input.off", "hall.exit", "hall.enter", "input.on"}));
}
