/*
 * Drives the developer start menu through whole engine frames and checks when the game is
 * launched, in which mode, and what happens to time meanwhile. Init(true) launches straight into
 * record mode unless the stored record says otherwise. Init(false) sets the time scale to 0 and
 * draws a menu until a button, or a recording picked from the list, makes the choice. Button
 * presses are queued and take effect in the next GUI pass, so a frame has to run between a press
 * and its check. The last fixture goes through a real ApplicationManager instead of calling Init
 * itself.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ConsoleFixture.h"
#include "console/ConsoleSetup.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Time.h"

namespace {

class DevelopReplayManagerTest : public ConsoleTest {
protected:
    // The counter is hooked up before any test calls Init, because Init(true) launches inside the
    // call and would otherwise go uncounted.
    void SetUp() override {
        ConsoleTest::SetUp();
        DevelopReplayManager::s_onLunchCallBack.Add(this, [this] { ++launches; });
    }
    bool MenuShown() const { return engine::GUI::FindControl("Window", "Develop Menu") != nullptr; }
    bool ButtonShown(const std::string& label) const { return engine::GUI::FindControl("Button", label) != nullptr; }
    int launches = 0;
};

// Parent folders are made first, since an ofstream does not create them. The listing test needs
// only the names, so a newline is enough content.
void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "\n";
}

}  // namespace

TEST_F(DevelopReplayManagerTest, QuickLaunchStartsRecordModeAtOnce) {
    // Logging is switched off first, so the check below proves that Init turned it on.
    engine::Debug::SetLogEnabled(false);
    DevelopReplayManager::Init(true);
    EXPECT_EQ(launches, 1);
    EXPECT_FALSE(DevelopReplayManager::s_isReplay);
    EXPECT_TRUE(engine::Debug::LogEnabled());
    EXPECT_EQ(DevelopReplayManager::phonePath,
              engine::Application::sharedStoragePath() + "/" + engine::Application::productName + "/");

    // Later frames must neither bring up the menu nor launch a second time.
    engine::Engine::RunFrames(3, 0.1f);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_EQ(launches, 1);
}

TEST_F(DevelopReplayManagerTest, QuickLaunchSwitchedOffInItsRecordShowsTheMenu) {
    const auto file = std::filesystem::path(engine::Application::persistentDataPath()) / "Record" / "DevelopReplay.json";
    std::filesystem::create_directories(file.parent_path());
    // The stored value is itself JSON text inside a JSON string, hence the escaped quotes. Its
    // content "False" wins over the true passed to Init.
    std::ofstream(file) << R"({"qucikLunch":"{\"m_type\":1,\"m_content\":\"False\",\"m_enumType\":\"\"}"})";
    DevelopReplayManager::Init(true);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(engine::Time::timeScale, 0);
    engine::Engine::RunFrame(0.1f);
    EXPECT_TRUE(MenuShown());
}

TEST_F(DevelopReplayManagerTest, MenuPausesTheGameUntilNormalStartIsChosen) {
    DevelopReplayManager::Init(false);
    EXPECT_EQ(engine::Time::timeScale, 0);
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_TRUE(MenuShown());
    EXPECT_TRUE(ButtonShown("正常启动"));
    EXPECT_TRUE(ButtonShown("复盘模式"));
    // Two frames of 0.1 s have run, but at time scale 0 they add nothing to the game time.
    EXPECT_EQ(engine::Time::time, 0);
    EXPECT_EQ(launches, 0);

    engine::GUI::PressButton("正常启动");
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(DevelopReplayManager::s_isReplay);

    // The frame that takes the press may still have drawn the menu, so its absence is checked only
    // after further frames.
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(launches, 1);
}

TEST_F(DevelopReplayManagerTest, MenuListsEachRecordingOnceAndReplaysTheChosenOne) {
    const auto folder = std::filesystem::path(engine::Application::persistentDataPath()) / "DevelopReplay";
    // Both files of this recording share one stem and must give one entry. The next recording has
    // only its .inputEvent file and is still listed, while notes.txt is left out.
    touch(folder / "Replay2024-01-02#03-04-05.inputEvent");
    touch(folder / "Replay2024-01-02#03-04-05.random");
    touch(folder / "Replay2024-02-01#00-00-00.inputEvent");
    touch(folder / "notes.txt");
    EXPECT_EQ(DevelopReplayManager::GetRelpayFileNames(),
              (std::vector<std::string>{"Replay2024-01-02#03-04-05", "Replay2024-02-01#00-00-00"}));

    DevelopReplayManager::Init(false);
    engine::Engine::RunFrame(0.1f);
    engine::GUI::PressButton("复盘模式");
    // One frame takes the press and the next draws the list in place of the main menu.
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_TRUE(ButtonShown("Replay2024-01-02#03-04-05"));
    EXPECT_TRUE(ButtonShown("返回上层"));
    EXPECT_FALSE(ButtonShown("正常启动"));
    EXPECT_EQ(launches, 0);

    engine::GUI::PressButton("Replay2024-02-01#00-00-00");
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(DevelopReplayManager::s_isReplay);
    EXPECT_EQ(engine::Time::timeScale, 1);
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(MenuShown());
}

TEST_F(DevelopReplayManagerTest, BackFromRecordingListShowsMainMenu) {
    DevelopReplayManager::Init(false);
    engine::Engine::RunFrame(0.1f);
    engine::GUI::PressButton("复盘模式");
    engine::Engine::RunFrame(0.1f);
    engine::GUI::PressButton("返回上层");
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_TRUE(ButtonShown("正常启动"));
    EXPECT_EQ(launches, 0);
}

TEST_F(DevelopReplayManagerTest, ThrowingLaunchStepIsLoggedWithItsFullText) {
    // This step throws next to the fixture's counter. The counter must still run, and the nested
    // exception must be logged as one error, outer text first and inner text on the next line.
    DevelopReplayManager::s_onLunchCallBack.Add(nullptr, [] { testsupport::ThrowNested("launch failed", "status missing"); });
    testsupport::LogCapture log;
    DevelopReplayManager::Init(true);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"launch failed\nstatus missing"});
    EXPECT_EQ(engine::Time::timeScale, 1);
}

TEST_F(DevelopReplayManagerTest, RecordingClockAdvancesWithScaledTimeInRecordMode) {
    DevelopReplayManager::Init(true);
    // Four frames of 0.25 s give 1.0. At half speed two more add 2 x 0.25 x 0.5 = 0.25, so the
    // clock ends at 1.25.
    engine::Engine::RunFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(DevelopReplayManager::s_currentTime, 1.0f);
    engine::Time::timeScale = 0.5f;
    engine::Engine::RunFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(DevelopReplayManager::s_currentTime, 1.25f);
}

TEST_F(DevelopReplayManagerTest, RecordingClockStandsInMenuAndReplay) {
    DevelopReplayManager::Init(false);
    engine::Engine::RunFrames(3, 0.25f);
    EXPECT_EQ(DevelopReplayManager::s_currentTime, 0);

    // Choosing the mode directly launches the game too, without a menu press; the clock still
    // stays at 0 while frames run.
    DevelopReplayManager::ChoseReplayMode(true, "Replay2024-01-02#03-04-05");
    engine::Engine::RunFrames(3, 0.25f);
    EXPECT_EQ(DevelopReplayManager::s_currentTime, 0);
    EXPECT_EQ(launches, 1);
}

namespace {

// The application object itself fans its hooks out here.
class DevelopmentStartTest : public ConsoleTest {
protected:
    // ResetAll takes the place of the base set-up here, while the base clean-up still runs after
    // the instance is cleared.
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        ApplicationManager::SetInstance(nullptr);
        ConsoleTest::TearDown();
    }
};

}  // namespace

TEST_F(DevelopmentStartTest, StartUpHandsItsLaunchToTheMenuAndRecordModeOpensTheLog) {
    ConsoleSetup::Install();
    int sdkStarts = 0;
    StartupHooks::SDKManagerInit = [&] { ++sdkStarts; };
    engine::GameObject* go = engine::GameObject::Create("Application");
    // The object stays inactive while the component's fields are set, so start-up runs at
    // SetActive(true) and sees them.
    go->SetActive(false);
    auto* app = go->AddComponent<ApplicationManager>();
    app->m_AppMode = AppMode::Developing;
    app->m_quickLunch = false;
    go->SetActive(true);
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_NE(engine::GUI::FindControl("Window", "Develop Menu"), nullptr);
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The SDK start belongs to the launch, so it must wait until a choice is made in the menu.
    EXPECT_EQ(sdkStarts, 0);
    EXPECT_FALSE(Log::Writer().IsOpen());

    engine::GUI::PressButton("正常启动");
    engine::Engine::RunFrames(2, 0.1f);
    EXPECT_EQ(sdkStarts, 1);
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_TRUE(Log::Writer().IsOpen());
    EXPECT_EQ(engine::GUI::FindControl("Window", "Develop Menu"), nullptr);
    EXPECT_EQ(DevelopReplayManager::GetRelpayFileNames().size(), 1u);
}
