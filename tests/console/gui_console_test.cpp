#include <thread>

#include "ConsoleFixture.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Input.h"

namespace {

void fingers(int n) {
    std::vector<engine::Touch> touches(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) touches[static_cast<size_t>(i)].fingerId = i;
    engine::Input::InjectTouches(std::move(touches));
}

bool consoleShown() { return engine::GUI::FindControl("Window", "Console") != nullptr; }

}  // namespace

TEST_F(ConsoleTest, ConsoleCollectsMessagesOfEveryThread) {
    engine::Debug::Log("before init");
    GUIConsole::Init();
    engine::Debug::Log("main");
    std::thread([] { engine::Debug::LogWarning("worker"); }).join();
    engine::Debug::LogError("bad");

    const auto entries = GUIConsole::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "main");
    EXPECT_EQ(entries[0].type, engine::LogType::Log);
    EXPECT_EQ(entries[1].message, "worker");
    EXPECT_EQ(entries[1].type, engine::LogType::Warning);
    EXPECT_EQ(entries[2].type, engine::LogType::Error);
}

TEST_F(ConsoleTest, SixFingerTouchTogglesTheConsoleOncePerGesture) {
    GUIConsole::Init();
    engine::Engine::RunFrame(0.016f);
    EXPECT_FALSE(consoleShown());

    fingers(6);
    engine::Engine::RunFrames(4, 0.016f);
    EXPECT_TRUE(GUIConsole::showGUI);
    EXPECT_TRUE(consoleShown());

    fingers(0);
    engine::Engine::RunFrame(0.016f);
    fingers(5);
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(GUIConsole::showGUI);

    fingers(0);
    engine::Engine::RunFrame(0.016f);
    fingers(6);
    engine::Engine::RunFrames(2, 0.016f);
    EXPECT_FALSE(GUIConsole::showGUI);
    EXPECT_FALSE(consoleShown());
}

TEST_F(ConsoleTest, ConsoleShowsEntriesColouredByTypeAndClears) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    GUIConsole::HandleLog("info", "", engine::LogType::Log);
    GUIConsole::HandleLog("assert", "", engine::LogType::Assert);
    GUIConsole::HandleLog("warn", "", engine::LogType::Warning);
    GUIConsole::HandleLog("error", "at a", engine::LogType::Error);
    GUIConsole::HandleLog("boom", "at b", engine::LogType::Exception);
    engine::Engine::RunFrame(0.016f);

    const engine::Color red{1, 0, 0, 1};
    struct Case {
        const char* text;
        bool red;
    };
    const Case cases[] = {{"info", false}, {"assert", false}, {"error", true}, {"boom || at b", true}};
    for (const auto& c : cases) {
        const auto* label = engine::GUI::FindControl("Label", c.text);
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_EQ(label->color == red, c.red) << c.text;
    }
    const auto* warn = engine::GUI::FindControl("Label", "warn");
    ASSERT_NE(warn, nullptr);
    EXPECT_FALSE(warn->color == engine::Color::white());
    EXPECT_FALSE(warn->color == red);
    EXPECT_EQ(engine::GUI::color, engine::Color::white());

    engine::GUI::PressButton("Clear");
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(GUIConsole::Entries().empty());
}

TEST_F(ConsoleTest, ConsoleShowsOnePageOfFifty) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    for (int i = 0; i < 120; ++i) GUIConsole::HandleLog(std::string("m").append(std::to_string(i)), "", engine::LogType::Log);
    GUIConsole::s_page = 2;
    engine::Engine::RunFrame(0.016f);
    int labels = 0;
    for (const auto& c : engine::GUI::LastPass()) labels += c.kind == "Label";
    EXPECT_EQ(labels, 20);
    EXPECT_NE(engine::GUI::FindControl("Label", "m100"), nullptr);
    EXPECT_EQ(engine::GUI::FindControl("Label", "m99"), nullptr);
}

TEST_F(ConsoleTest, HooksRunByConsoleVisibility) {
    GUIConsole::Init();
    int updates = 0, shown = 0, hidden = 0;
    GUIConsole::onUpdateCallback.Add(this, [&] { ++updates; });
    GUIConsole::onGUICallback.Add(this, [&] { ++shown; });
    GUIConsole::onGUICloseCallback.Add(this, [&] { ++hidden; });
    engine::Engine::RunFrames(2, 0.016f);
    GUIConsole::showGUI = true;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(shown, 1);
}

TEST_F(ConsoleTest, FrameRateClosesAMeasurementOnlyBeyondHalfASecond) {
    GUIConsole::Init();
    engine::Engine::RunFrames(4, 0.125f);  // exactly 0.5 s
    EXPECT_EQ(GUIConsole::fpsCounter->fps, 0);
    EXPECT_EQ(GUIConsole::fpsCounter->frameCount, 4);
    engine::Engine::RunFrame(0.125f);
    EXPECT_EQ(GUIConsole::fpsCounter->fps, 8);  // 5 frames in 0.625 s
    EXPECT_EQ(GUIConsole::fpsCounter->frameCount, 0);
}

TEST_F(ConsoleTest, RecordModeDrawsTheFrameRateWhileConsoleIsHidden) {
    GUIConsole::Init();
    DevelopReplayManager::Init(true);
    engine::Engine::RunFrames(5, 0.125f);
    EXPECT_NE(engine::GUI::FindControl("Box", "FPS：8"), nullptr);

    DevelopReplayManager::s_isProfile = false;
    engine::Engine::RunFrame(0.125f);
    EXPECT_EQ(engine::GUI::FindControl("Box", "FPS：8"), nullptr);
}
