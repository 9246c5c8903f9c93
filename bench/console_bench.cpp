// Logging with the developer tools attached and a console login that
// replays a long history, on loopback against the independent console client.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "console/GUIConsole.h"
#include "console/Log.h"
#include "console/remote/ConsoleServerStarter.h"
#include "console/remote/ConsoleSettingData.h"
#include "console/remote/LogService.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/console_client/ConsoleClient.h"

namespace {

namespace fs = std::filesystem;
using RemoteConsole::ConsoleServerStarter;
using RemoteConsole::ConsoleSettingData;

const engine::Debug::LogCallback& capture() {
    static const engine::Debug::LogCallback cb(&RemoteConsole::LogService::LogMessageReceived);
    return cb;
}

void freshEngine() {
    const std::string root = (fs::temp_directory_path() / ("museum-console-bench-" + std::to_string(::getpid()))).string();
    fs::remove_all(root);
    engine::Engine::Reset();
    engine::Application::SetRoot(root);
    engine::Debug::SetSink(nullptr);
    engine::Debug::SetLogEnabled(true);
    engine::Debug::SetMainThread();
    fs::create_directories(root + "/bench-res");
    engine::Application::builtinResourcesPath = root + "/bench-res";
    ConsoleSettingData d;
    d.netPort = 0;
    d.loginKey = "100001";
    ConsoleSettingData::WriteResources(root + "/bench-res", d, "bench", ConsoleSettingData::NewKeyText());
    ConsoleServerStarter::ResetForTests();
}

void pump() { engine::Engine::RunFrame(1.0f / 60); }

std::unique_ptr<consoleclient::ConsoleClient> login() {
    auto c = std::make_unique<consoleclient::ConsoleClient>();
    c->Connect(ConsoleServerStarter::Port());
    c->Login("100001", "bench");
    c->WaitUntil([&] { return !c->LoginCodes().empty(); }, pump);
    return c;
}

// Floor: the engine logger with no listener and no sink.
void BM_LogLine_BareEngine(benchmark::State& state) {
    freshEngine();
    engine::Debug::RemoveThreadedListener(capture());
    for (auto _ : state) engine::Debug::Log("a line of the game's log, of an ordinary length");
    engine::Debug::AddThreadedListener(capture());
}
BENCHMARK(BM_LogLine_BareEngine);

// The log file, the on-screen console and one logged-in console client; a
// frame every 100 lines sends what was captured.
void BM_LogLine_FileConsoleAndClient(benchmark::State& state) {
    freshEngine();
    Log::Init(true);
    GUIConsole::Init();
    ConsoleServerStarter::ConsoleStart();
    auto client = login();
    int n = 0;
    for (auto _ : state) {
        engine::Debug::Log("a line of the game's log, of an ordinary length");
        if (++n % 100 == 0) pump();
    }
    state.counters["client_logs"] = double(client->Logs().size());
    client.reset();
    Log::OnApplicationQuit();
    GUIConsole::ResetForTests();
    ConsoleServerStarter::ResetForTests();
}
BENCHMARK(BM_LogLine_FileConsoleAndClient);

// A login that receives 10,000 history entries (wall time of connect, login
// and the last entry's arrival).
void BM_ConsoleLogin_Replay10k(benchmark::State& state) {
    freshEngine();
    ConsoleServerStarter::ConsoleStart();
    RemoteConsole::LogService::ClearLogDatas();
    for (int i = 0; i < 10000; ++i) engine::Debug::Log("history line " + std::to_string(i));
    const bool replay = state.range(0) != 0;
    if (!replay) RemoteConsole::LogService::ClearLogDatas();
    for (auto _ : state) {
        auto c = login();
        if (replay) c->WaitUntil([&] { return c->Logs().size() >= 10000; }, pump, 60);
        state.counters["logs"] = double(c->Logs().size());
    }
    ConsoleServerStarter::ResetForTests();
}
BENCHMARK(BM_ConsoleLogin_Replay10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
