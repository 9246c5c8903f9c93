// One frame of the open hall with both bars, three running one-second timers
// (the extension count-down, the settlement tick and a plain one) and two
// tweens (the mail button's blink and a fade), against Timer::Update of the
// same three timers alone. Both run on the shipped templates and tables.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/ApplicationManager.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/IResourceProvider.h"
#include "app/SceneObjectManager.h"
#include "app/Timer.h"
#include "app/Upward.h"
#include "assets/AnimSystem.h"
#include "assets/AssetsSetup.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ConfigHelper.h"
#include "game/MailStorage.h"
#include "game/PlayerStorage.h"
#include "game/RelicStorage.h"
#include "game/TaskStorage.h"
#include "game/screens/MajorGameWindow.h"
#include "game/screens/ScreensSetup.h"
#include "game/EventHelper.h"
#include "ui/InputManager.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UiSetup.h"

namespace {

// Passes the engine's per-frame Update on to the application update event, so that its subscribers
// run inside RunFrame. The floor creates no such component and calls Timer::Update by hand.
class FrameFanOut : public engine::Behaviour {
public:
    void Update() override { ApplicationManager::s_OnApplicationUpdate.Invoke(); }
};

// Does nothing, so a timer using it adds its own bookkeeping and one call to the measurement.
void NoOp(const ObjectArray&) {}

// The statics a previous run leaves behind.
void Clean() {
    UIManager::ResetForTests();
    UISystemEvent::ResetForTests();
    InputManager::ResetForTests();
    SceneObjectManager::ResetForTests();
    ResourceManager::ResetForTests();
    RegisterUpward<IResourceProvider>(nullptr);
    DataManager::ResetForTests();
    GlobalEvent::ResetForTests();
    Timer::DestroyAllTimer();
    EventHelper::m_EventMap.clear();
    ApplicationManager::s_OnApplicationUpdate.Clear();
}

// Shared by both benchmarks, so they start from the same state. The order matters: old state goes
// first, then the screen size and paths are set, and the installers and managers that depend on
// them come last.
void StartGame() {
    engine::Engine::Reset();
    Clean();
    // Turned off together with the sink, so that log output doesn't become part of the frame time.
    engine::Debug::SetLogEnabled(false);
    engine::Debug::SetSink(nullptr);
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    engine::Application::isPlaying = true;
    engine::Application::SetRoot((std::filesystem::temp_directory_path() / "museum-hall-bench").string());
    engine::Application::builtinResourcesPath = std::string(MUSEUM_SOURCE_DIR) + "/res";
    AssetsSetup::Install();
    UiSetup::Install();
    ScreensSetup::Install();
    ResourcesConfigManager::ClearConfig();
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    UIManager::Init();
    Timer::Init();
}

}  // namespace

static void BM_HallFrame(benchmark::State& state) {
    StartGame();
    engine::GameObject* model = engine::GameObject::Create("GameModel");
    model->AddComponent<FrameFanOut>();
    model->AddComponent<ConfigHelper>();
    PlayerStorage* player = model->AddComponent<PlayerStorage>();
    model->AddComponent<RelicStorage>();
    model->AddComponent<TaskStorage>();
    model->AddComponent<MailStorage>();
    // One frame passes with the components in place before the storages are filled and the windows
    // are opened.
    engine::Engine::RunFrame(1.0f / 60);
    RoleData role;
    role.Name = "Bench";
    role.Gold = 123456;
    role.Exp = 50;
    role.Level = 3;
    role.Guide = 20;
    // One hour before the server time set below, so an hour of income is waiting to be settled.
    role.LastSettleTimestamp = 1'700'000'000 - 3600;
    // A million seconds lie ahead, about 60 million frames at 1/60 s, so the count-down can't run
    // out while frames are being measured.
    role.ExtendFinishTimestamp = 1'700'000'000 + 1'000'000;  // the count-down runs throughout
    player->m_RoleData = role;
    player->m_ServerTimestamp = 1'700'000'000;
    auto* hall = dynamic_cast<MajorGameWindow*>(UIManager::OpenUIWindow("MajorGameWindow"));
    UIManager::OpenUIWindow("SettleAfkWindow");
    // The third timer: one second long, with a repeat count of -1 to keep it going. The other two
    // come from the windows opened above.
    Timer::AddTimer(1, false, -1, std::string("bench_plain"), TimerCallBack(&NoOp));
    hall->OnGetNewMails();
    // A -1 repeat with PingPang keeps the fade swinging back and forth, so the measured frames
    // include a live tween and not a finished one.
    AnimSystem::UIAlpha(UIManager::GetUI("MajorTopWindow")->gameObject(), std::nullopt, 0.5f, 1.5f, 0,
                        InterpType::Default, true, false, RepeatType::PingPang, -1);
    // Ten untimed frames absorb the one-off work of opening the windows, leaving the loop with
    // steady frames.
    engine::Engine::RunFrames(10, 1.0f / 60);
    for (auto _ : state) engine::Engine::RunFrame(1.0f / 60);
    // Reported by both benchmarks. The comparison holds when the two counts agree; a different
    // number means the hall started or lost a timer.
    state.counters["timers"] = static_cast<double>(Timer::m_timers.size());
    engine::Engine::Reset();
    Clean();
}
BENCHMARK(BM_HallFrame);

static void BM_HallFrameFloorTimerUpdate(benchmark::State& state) {
    StartGame();
    // Uses the names of the hall's own timers with an empty callback, so the floor has the same
    // population but none of the label updates that the real callbacks cause.
    for (const char* name : {"timer_extend_finish", "timer_current_afk_income", "bench_plain"})
        Timer::AddTimer(1, false, -1, std::string(name), TimerCallBack(&NoOp));
    engine::Engine::RunFrame(1.0f / 60);  // the frame delta Timer::Update reads
    for (auto _ : state) Timer::Update();
    state.counters["timers"] = static_cast<double>(Timer::m_timers.size());
    engine::Engine::Reset();
    Clean();
}
BENCHMARK(BM_HallFrameFloorTimerUpdate);
