/*
 * Checks the on/off switch of the engine logger and the startup slots that ConsoleSetup::Install
 * fills. Start code reaches logging, console and replay through those slots, so the test calls
 * them rather than the classes behind them.
 */
#include "ConsoleFixture.h"
#include "support/LogCapture.h"
#include "console/ConsoleSetup.h"
#include "console/Log.h"
#include "engine/Engine.h"

TEST_F(ConsoleTest, LogInitSwitchesTheEngineLogger) {
    testsupport::LogCapture log;
    Log::Init(false);
    EXPECT_FALSE(engine::Debug::LogEnabled());
    engine::Debug::LogError("dropped");
    Log::Init(true);
    EXPECT_TRUE(engine::Debug::LogEnabled());
    engine::Debug::LogError("kept");
    // The capture is active throughout, so the missing "dropped" is due to the switch.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"kept"});
}

TEST_F(ConsoleTest, InstallFillsTheStartupSlots) {
    ConsoleSetup::Install();
    ASSERT_TRUE(StartupHooks::LogInit);
    ASSERT_TRUE(StartupHooks::GUIConsoleInit);
    ASSERT_TRUE(StartupHooks::DevelopReplayAddLaunchStep);
    ASSERT_TRUE(StartupHooks::DevelopReplayInit);

    StartupHooks::LogInit(false);
    EXPECT_FALSE(engine::Debug::LogEnabled());
    // Logging has to be on again for "seen" to reach the console.
    StartupHooks::LogInit(true);

    std::vector<int> order;
    StartupHooks::DevelopReplayAddLaunchStep(CallBack<>::Bind(&order, [&] { order.push_back(1); }));
    StartupHooks::DevelopReplayAddLaunchStep(CallBack<>::Bind(&order, [&] { order.push_back(2); }, 1));
    StartupHooks::GUIConsoleInit();
    StartupHooks::DevelopReplayInit(true);
    // Both steps were added before DevelopReplayInit and have run, in order, when it returns.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    engine::Debug::Log("seen");
    ASSERT_FALSE(GUIConsole::Entries().empty());
    EXPECT_EQ(GUIConsole::Entries().back().message, "seen");
}
