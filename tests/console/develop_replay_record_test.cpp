/*
 * Records a run of a small game and replays it, checking that the replay gives the same events,
 * time stamps and random numbers. While recording, bus events go to the .inputEvent file and draws
 * to the .random file, one per line. A replay loads both into s_eventStream and the RandomService
 * list, turns live input off and feeds the game from them. Events are stamped through
 * IInputEventBase::s_runClock, which must be set again after each ResetAll. The remaining tests
 * cover damaged or absent recordings, the control panels, screenshots and the editor's hot keys.
 */
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleFixture.h"
#include "support/LogCapture.h"
#include "app/PathTool.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/PointerEvents.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputNetworkEvents.h"
#include "ui/InputUIEventProxy.h"
#include "ui/InputUIEvents.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes come back unchanged; a file that cannot be opened gives an empty
// string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Blank lines are dropped, so the count is that of the records and does not depend on how they are
// spaced.
std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

fs::path recordings() { return fs::path(engine::Application::persistentDataPath()) / "DevelopReplay"; }

// std::to_string writes six decimals, so 10.5 becomes "10.500000" and equal vectors give equal
// text in both runs.
std::string vec(engine::Vector2 v) { return std::to_string(v.x) + "," + std::to_string(v.y); }

// A small game on the input bus: it notes every event it sees (class, key,
// time stamp and payload), draws a number for each, and draws one more every
// frame. Its handlers are registered by the launch step, as a game's are.
class Game {
public:
    std::vector<std::string> seen;
    std::vector<int> draws;

    // Registers one handler per event class and one update hook. It has to run again in each run,
    // because NewProcess drops the dispatchers and hooks.
    void Launch() {
        InputManager::AddAllEventListener<InputUIOnClickEvent>(InputEventHandle<InputUIOnClickEvent>::Bind(
            this, [this](InputUIOnClickEvent& e) { Note("click", e, e.m_name + "/" + e.m_compName + "/" + e.m_pram); }));
        InputManager::AddAllEventListener<InputUIOnDragEvent>(InputEventHandle<InputUIOnDragEvent>::Bind(
            this, [this](InputUIOnDragEvent& e) { Note("drag", e, vec(e.m_dragPosition) + " " + vec(e.m_delta)); }));
        InputManager::AddAllEventListener<InputUIOnScrollEvent>(InputEventHandle<InputUIOnScrollEvent>::Bind(
            this, [this](InputUIOnScrollEvent& e) { Note("scroll", e, vec(e.m_pos)); }));
        InputManager::AddAllEventListener<InputNetworkMessageEvent>(InputEventHandle<InputNetworkMessageEvent>::Bind(
            this, [this](InputNetworkMessageEvent& e) { Note("msg", e, e.Data().dump()); }));
        InputManager::AddAllEventListener<InputNetworkConnectStatusEvent>(
            InputEventHandle<InputNetworkConnectStatusEvent>::Bind(this, [this](InputNetworkConnectStatusEvent& e) {
                Note("status", e, std::to_string(static_cast<int>(e.m_status)));
            }));
        ApplicationManager::s_OnApplicationUpdate.Add(this, [this] { draws.push_back(RandomService::Range(0, 1000)); });
    }

    // What the live UI and network would send in frame `frame`.
    static void LiveInput(int frame) {
        // These fractions are exact in a float, so any difference after a replay comes from the
        // recording and not from rounding here.
        engine::PointerEventData drag;
        drag.position = {10.5f, 20.25f};
        drag.delta = {1.5f, -2};
        // Frames 2, 3, 6 and 7 send 1 + 2 + 1 + 2 = 6 events. Two frames send a pair, which also
        // checks the order within a frame.
        switch (frame) {
            case 2: InputUIEventProxy::DispatchOnClickEvent("HallWindow", "Button_upgrade", "lv2"); break;
            case 3:
                InputUIEventProxy::DispatchDragEvent("HallWindow", "List", "", drag);
                // The name is not ASCII, so the text must also survive being written to the file
                // and read back.
                InputNetworkEventProxy::DispatchMessageEvent("Login2Client", nlohmann::json{{"name", "玩家"}, {"n", 3}});
                break;
            case 6: InputUIEventProxy::DispatchScrollEvent("StorageWindow", "Scroll", "", {0, 0.5f}); break;
            case 7:
                InputNetworkEventProxy::DispatchStatusEvent(NetworkState::Connected);
                InputUIEventProxy::DispatchOnClickEvent("StorageWindow", "Button_back", "");
                break;
            default: break;
        }
    }

private:
    template <class E>
    void Note(const std::string& what, E& e, const std::string& payload) {
        // The stamp is part of the text, so a replayed event with the right payload but another
        // time still counts as different.
        seen.push_back(what + " " + e.EventKey() + " t=" + std::to_string(e.m_t) + " " + payload);
        // Each event costs one draw. A missing or extra event in the replay would therefore leave
        // recorded numbers over or ask for more than there are.
        draws.push_back(RandomService::Range(0, 1000000));
    }
};

class RecordReplayTest : public ConsoleTest {
protected:
    // The clock is installed by hand because these tests do not call ConsoleSetup::Install.
    void SetUp() override {
        ConsoleTest::SetUp();
        IInputEventBase::s_runClock = [] { return DevelopReplayManager::s_currentTime; };
    }

    // One run of `frames` frames of 0.25 s after the developer's choice.
    void Run(Game& game, int frames) {
        // The hook must be in place before the first frame below, as that frame takes the queued
        // button press and launches the game.
        DevelopReplayManager::s_onLunchCallBack.Add(&game, [&game] { game.Launch(); });
        for (int f = 1; f <= frames; ++f) {
            engine::Engine::RunFrame(0.25f);
            // Live input follows the frame, so the events of frame 2 are sent after that frame's
            // update and before the third.
            Game::LiveInput(f);
        }
    }

    // The next run starts as a new process would: no dispatchers, hooks or
    // clock (the fan-out object stays).
    static void NewProcess() {
        ResetAll();
        IInputEventBase::s_runClock = [] { return DevelopReplayManager::s_currentTime; };
        // Engine time starts again from zero, because replayed events are dispatched by comparing
        // their stamps with it.
        engine::Time::Reset();
    }
};

}  // namespace

TEST_F(RecordReplayTest, ReplayedRunSeesTheSameInputsAndDrawsTheSameNumbers) {
    Game recorded;
    DevelopReplayManager::Init(false);
    // No frame has run yet; the press waits for the GUI pass of the first frame in Run.
    engine::GUI::PressButton("正常启动");
    Run(recorded, 10);
    ASSERT_EQ(recorded.seen.size(), 6u);
    // Nine frames after the launch in the first frame, and one per event.
    ASSERT_EQ(recorded.draws.size(), 9u + 6u);

    const auto names = DevelopReplayManager::GetRelpayFileNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(fs::exists(recordings() / (names[0] + ".random")));
    const auto eventLines = nonEmptyLines(readAll(recordings() / (names[0] + ".inputEvent")));
    ASSERT_EQ(eventLines.size(), 6u);
    const auto first = nlohmann::json::parse(eventLines[0]);
    EXPECT_EQ(first.at("e"), "InputUIOnClickEvent");
    // Each line is an object with the class name in "e" and the event in "s". The event is JSON
    // text in its own right, so it is parsed a second time.
    EXPECT_EQ(nlohmann::json::parse(first.at("s").get<std::string>()).at("m_name"), "HallWindow");
    // The .random file holds one line per draw, here 15, whether the draw came from an event or
    // from a frame.
    EXPECT_EQ(nonEmptyLines(readAll(recordings() / (names[0] + ".random"))).size(), recorded.draws.size());

    NewProcess();
    Game replayed;
    DevelopReplayManager::Init(false);
    engine::GUI::PressButton("复盘模式");
    // This frame takes the mode press and brings up the list. The press on the recording's name is
    // then taken by the first frame of Run.
    engine::Engine::RunFrame(0.25f);
    engine::GUI::PressButton(names[0]);
    testsupport::LogCapture log;
    // Live input still arrives from the UI and network; the replay ignores it.
    Run(replayed, 10);

    EXPECT_TRUE(DevelopReplayManager::s_isReplay);
    // Live events getting through would show up here as extra entries beside the six replayed
    // ones.
    EXPECT_EQ(replayed.seen, recorded.seen);
    EXPECT_EQ(replayed.draws, recorded.draws);
    // Both lists must be used up: leftovers would mean that the replay dispatched fewer events or
    // drew fewer numbers than the recording.
    EXPECT_TRUE(DevelopReplayManager::s_eventStream.empty());
    EXPECT_EQ(RandomService::GetRandomListCount(), 0);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Contains("RandomService Exception no RandomList!") == false);
}

TEST_F(RecordReplayTest, OtherListenersOfTheBusStillGetLiveInputWhileRecording) {
    Game game;
    DevelopReplayManager::Init(true);
    // Launch is called directly, after Init has already launched, and the click reaches the
    // handler within the dispatch call, without a frame.
    game.Launch();
    InputUIEventProxy::DispatchOnClickEvent("W", "B", "");
    EXPECT_EQ(game.seen.size(), 1u);
    EXPECT_TRUE(IInputProxyBase::s_isActive);
}

TEST_F(RecordReplayTest, EventIsDispatchedInTheFirstFrameAfterItsTime) {
    fs::create_directories(recordings());
    // Blank lines, a line of an unknown class and one that is no JSON: skipped.
    std::ofstream(recordings() / "R.inputEvent")
        << "\n"
        << R"({"e":"InputUIOnClickEvent","s":"{\"m_t\":2,\"m_eventKey\":\"\",\"m_name\":\"W\",\"m_compName\":\"B\",\"m_type\":\"Click\",\"m_pram\":\"\"}"})"
        << "\n\n"
        << R"({"e":"NoSuchEvent","s":"{}"})" << "\n"
        << "not json\n\n";
    // The blank lines must not be read as numbers: only 7 and -3 count.
    std::ofstream(recordings() / "R.random") << "\n7\n\n-3\n";
    // Holds the engine time at each dispatch, which shows both when the event arrived and how
    // often.
    std::vector<float> at;
    InputManager::AddAllEventListener<InputUIOnClickEvent>(
        InputEventHandle<InputUIOnClickEvent>::Bind(this, [&](InputUIOnClickEvent&) { at.push_back(engine::Time::time); }));
    testsupport::LogCapture log;
    DevelopReplayManager::ChoseReplayMode(true, "R");
    // One error each for the unknown class and the line that is no JSON; the blank lines log
    // nothing.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(DevelopReplayManager::s_eventStream.size(), 1u);
    EXPECT_EQ(RandomService::GetRandomListCount(), 2);
    // Both results lie outside the range asked for. A replay hands out the recorded numbers in
    // order and does not fit them to the bounds.
    EXPECT_EQ(RandomService::Range(0, 1), 7);
    EXPECT_EQ(RandomService::Range(0, 1), -3);

    // The event is stamped 2. The frame that reaches exactly 2.0 does not dispatch it; the next
    // one, at 2.5, does.
    engine::Engine::RunFrames(4, 0.5f);  // 0.5 ... 2.0
    EXPECT_TRUE(at.empty());
    engine::Engine::RunFrame(0.5f);
    EXPECT_EQ(at, std::vector<float>{2.5f});
    // A dispatched event leaves the stream, so later frames do not send it again.
    engine::Engine::RunFrames(3, 0.5f);
    EXPECT_EQ(at.size(), 1u);
}

TEST_F(RecordReplayTest, MissingRecordingReplaysNothing) {
    testsupport::LogCapture log;
    DevelopReplayManager::ChoseReplayMode(true, "Gone");
    EXPECT_TRUE(DevelopReplayManager::s_eventStream.empty());
    EXPECT_EQ(RandomService::GetRandomListCount(), 0);
    EXPECT_TRUE(log.Contains("path dont exists ! : "));
    // Live input is switched off even though there is nothing to replay.
    EXPECT_FALSE(IInputProxyBase::s_isActive);
    // A climbing name reads nothing outside the folder.
    DevelopReplayManager::LoadReplayFile("../../secret");
    EXPECT_TRUE(DevelopReplayManager::s_eventStream.empty());
}

TEST_F(RecordReplayTest, RecordInputOffStartsTheLogButWritesNoRecording) {
    engine::GameObject* go = engine::GameObject::Create("Application");
    go->SetActive(false);  // no start-up
    auto* app = go->AddComponent<ApplicationManager>();
    app->m_recordInput = false;
    // The instance is set by hand so that m_recordInput can be read from it while the object stays
    // inactive.
    ApplicationManager::SetInstance(app);
    Game game;
    DevelopReplayManager::Init(true);
    game.Launch();
    Game::LiveInput(2);
    engine::Engine::RunFrames(2, 0.25f);
    ApplicationManager::SetInstance(nullptr);
    EXPECT_TRUE(Log::Writer().IsOpen());
    // The click still reaches the game; only the writing of a recording is switched off.
    EXPECT_EQ(game.seen.size(), 1u);
    EXPECT_TRUE(DevelopReplayManager::GetRelpayFileNames().empty());
}

TEST_F(RecordReplayTest, ControlPanelsDrawInTheShownConsole) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    DevelopReplayManager::Init(true);
    engine::Engine::RunFrame(0.25f);
    EXPECT_NE(engine::GUI::FindControl("Window", "Develop Control Panel"), nullptr);
    ASSERT_NE(engine::GUI::FindControl("Button", "开启后台"), nullptr);
    engine::GUI::PressButton("开启后台");
    engine::Engine::RunFrames(2, 0.25f);
    // The default passed here is true, so false can only come from the stored record that the
    // button wrote.
    EXPECT_FALSE(RecordManager::GetBoolRecord("DevelopReplay", "qucikLunch", true));
    // The button is relabelled after the press, so the same control now offers the opposite
    // action.
    EXPECT_NE(engine::GUI::FindControl("Button", "关闭后台"), nullptr);
    engine::GUI::PressButton("关闭 性能数据");
    engine::Engine::RunFrames(2, 0.25f);
    EXPECT_FALSE(DevelopReplayManager::s_isProfile);
    EXPECT_NE(engine::GUI::FindControl("Button", "开启 性能数据"), nullptr);
}

TEST_F(RecordReplayTest, ReplayPanelSetsTheSpeed) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    DevelopReplayManager::ChoseReplayMode(true, "Gone");
    struct Case {
        const char* button;
        float before, after;
    };
    // Each row gives a button, the speed before and the speed after. Doubling and halving a paused
    // game count from 1, as 0 would stay 0 either way: 0 becomes 2 or 0.5, while 2 becomes 4 and 4
    // becomes 2.
    const std::vector<Case> cases = {
        {"暂停", 1, 0}, {"速度加倍", 0, 2}, {"速度加倍", 2, 4}, {"速度减半", 4, 2}, {"速度减半", 0, 0.5f}, {"正常速度", 3, 1},
    };
    for (const auto& c : cases) {
        // The starting speed is set for each row, so no row depends on the result of the one
        // before.
        engine::Time::timeScale = c.before;
        engine::Engine::RunFrame(0.25f);
        ASSERT_NE(engine::GUI::FindControl("Window", "Replay Control Panel"), nullptr);
        engine::GUI::PressButton(c.button);
        engine::Engine::RunFrame(0.25f);
        EXPECT_FLOAT_EQ(engine::Time::timeScale, c.after) << c.button << " from " << c.before;
    }
    engine::Time::timeScale = 1;
    engine::Engine::RunFrame(0.25f);
    bool status = false;
    // The parts of the status share one text field with padding between them, so each part is
    // looked for on its own.
    for (const auto& control : engine::GUI::LastPass())
        if (control.kind == "TextField" && control.text.find("剩余输入：0") != std::string::npos &&
            control.text.find("当前速度：X1") != std::string::npos)
            status = true;
    EXPECT_TRUE(status);
}

TEST_F(RecordReplayTest, ScreenshotGoesToItsFolder) {
    const std::string path = DevelopReplayManager::GetScreenshotFileName();
    const std::string prefix = engine::Application::persistentDataPath() + "/ScreenShot/ScreenShot_" +
                               std::to_string(engine::Screen::width) + "x" + std::to_string(engine::Screen::height) + "_";
    // Only the start is compared, because the part between the size and the extension is not known
    // beforehand.
    EXPECT_EQ(path.rfind(prefix, 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".jpg");
    ASSERT_TRUE(DevelopReplayManager::SaveScreenShot(path));
    EXPECT_GT(fs::file_size(path), 0u);
}

TEST_F(RecordReplayTest, HotKeysWorkOnlyInTheEditor) {
    DevelopReplayManager::Init(true);
    // The key is down for one frame and up for the next, so every tap counts as a new press.
    auto tap = [](const char* key) {
        engine::Input::InjectKey(key, true);
        engine::Engine::RunFrame(0.25f);
        engine::Input::InjectKey(key, false);
        engine::Engine::RunFrame(0.25f);
    };
    tap("f3");
    EXPECT_EQ(engine::Time::timeScale, 1);  // a player build has no hot keys

    const auto platform = engine::Application::platform;
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    testsupport::LogCapture log;
    tap("f3");
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The game is paused by f3 at this point, so doubling gives 2, by the same rule as the panel's
    // button.
    tap("f4");
    EXPECT_EQ(engine::Time::timeScale, 2);
    tap("f5");
    EXPECT_EQ(engine::Time::timeScale, 1);
    tap("f2");
    EXPECT_FALSE(DevelopReplayManager::s_isProfile);
    tap("f10");
    EXPECT_TRUE(log.Contains("已保存 屏幕截图 " + engine::Application::persistentDataPath() + "/ScreenShot/ScreenShot_"));
    engine::Application::platform = platform;
}

TEST_F(RecordReplayTest, ReplayPanelStatusPadsEachPartToTwentyCharacters) {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    DevelopReplayManager::ChoseReplayMode(true, "Gone");
    engine::Time::timeScale = 0.5f;
    engine::Engine::RunFrame(0.25f);
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). "剩余输入：0" is
    // 16 bytes but 6 characters, so it gets 14 spaces. Text of 20 characters or more gets none,
    // which also keeps the unsigned subtraction from wrapping.
    const auto pad = [](std::string text) {
        size_t chars = 0;
        for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
        return text + std::string(chars < 20 ? 20 - chars : 0, ' ');
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", static_cast<double>(engine::Time::time));
    const std::string expected = pad(std::string("当前时间：") + time) + pad("剩余输入：0") + pad("剩余随机数：0") +
                                 pad("当前速度：X0.5");
    bool found = false;
    for (const auto& control : engine::GUI::LastPass())
        if (control.kind == "TextField") {
            EXPECT_EQ(control.text, expected);
            found = true;
        }
    // Without this the test would pass when no text field was drawn, since the loop would compare
    // nothing.
    EXPECT_TRUE(found);
    engine::Time::timeScale = 1;
}
