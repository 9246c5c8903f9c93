// The shipped main-road script (res/Scripts/MainRoad.txt) played through the
// whole client against the local servers on the virtual clock: wall time,
// frames, and the messages exchanged with the game and account servers.
// Floor: the same number of frames of the client's first scene with nothing
// played (the engine, the UI and the game model ticking idle).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/BehaviourManager.h"
#include "app/GlobalEvent.h"
#include "app/GlobalLogicManager.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "assets/AudioPlayManager.h"
#include "assets/CameraFade.h"
#include "assets/HotUpdateManager.h"
#include "assets/MemoryManager.h"
#include "assets/ResourceManager.h"
#include "client/Client.h"
#include "client/PlaySession.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/NetworkHelper.h"
#include "sdk/SDKManager.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace {

// Every framework static back to its start, as in a fresh process.
void resetClient() {
    ApplicationManager::ResetForTests();
    AudioPlayManager::ResetForTests();
    HotUpdateManager::ResetForTests();
    MemoryManager::ResetForTests();
    ApplicationStatusManager::ResetForTests();
    GlobalLogicManager::ResetForTests();
    BehaviourManager::ResetForTests();
    GlobalEvent::ResetForTests();
    Timer::DestroyAllTimer();
    DevelopReplayManager::ResetForTests();
    GUIConsole::ResetForTests();
    SDKManager::ResetForTests();
    StartupHooks::Clear();
    ResourceManager::ResetForTests();
    CameraFade::isFading = false;
    CameraFade::cacheData.clear();
    NetworkHelper::SECRET.fill(0);
}

// Goes through the command line parser, so the options not named here get the same defaults as a
// real start.
ClientOptions clientOptions(const std::string& data, const std::string& accountUrl, const std::string& game) {
    std::string error;
    auto o = ParseClientOptions({"--data", data, "--virtual-clock", "--account-server", accountUrl, "--game-server", game},
                                error);
    return *o;
}

// Deletes what an earlier run left, so the client finds no saved data and plays the same road each
// time.
std::string freshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Carries the frame count of the script run over to the floor benchmark; 0 means that the script
// hasn't been played in this process.
long s_roadFrames = 0;

void BM_MainRoadScript(benchmark::State& state) {
    engine::Debug::SetSink(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        resetClient();
        peers::GameServerOptions gameOptions;
        // Parsed just to learn the resources path. The rules are needed before the servers can
        // start, and the real addresses are known only afterwards, so placeholders stand in for
        // them.
        const ClientOptions probe = clientOptions("", "http://127.0.0.1:9/", "127.0.0.1:9");
        // The server reads its rules from the client's own tables, so both sides work with the
        // same numbers.
        gameOptions.rules = peers::LoadGameRules(probe.resourcesPath + "/Tables");
        // Created inside the loop, so its message counts start from zero with each play-through.
        peers::LocalServers servers(gameOptions);
        const ClientOptions o = clientOptions(freshFolder("museum-road-bench"), servers.account.Url(),
                                              servers.game.Address());
        std::ifstream script(o.resourcesPath + "/Scripts/MainRoad.txt");
        // The script is checked first, so the client isn't started when there is nothing to play.
        if (!script || StartClient(o) != 0) {
            state.SkipWithError("cannot start the client or read the script");
            break;
        }
        // Collects the session's output in memory, so writing to a terminal doesn't slow the timed
        // part.
        std::ostringstream out, err;
        PlaySession session(out, err);
        state.ResumeTiming();

        // The one step of the play-through meant to be measured; starting and stopping the client
        // are done with the clock paused.
        const int status = session.Run(script, true);

        state.PauseTiming();
        // The frame and message counts are taken before StopClient, so they cover the script and
        // not the shutdown.
        s_roadFrames = session.Frames();
        state.counters["frames"] = double(session.Frames());
        state.counters["game_requests"] = double(servers.game.Requests().size());
        state.counters["game_pushes"] = double(servers.game.Sent().size());
        state.counters["account_requests"] = double(servers.account.Stats().requests);
        StopClient(o);
        // Checked after StopClient, so a failed script still leaves the client stopped for the
        // next benchmark.
        if (status != 0) {
            state.SkipWithError(("the script failed: " + session.LastError()).c_str());
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainRoadScript)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainRoadFloorIdleFrames(benchmark::State& state) {
    engine::Debug::SetSink(nullptr);
    // Benchmarks run in the order they are registered, so the script has normally set the count by
    // now. When a filter picks the floor alone, 1,000 frames are used.
    const long frames = s_roadFrames > 0 ? s_roadFrames : 1000;
    for (auto _ : state) {
        state.PauseTiming();
        resetClient();
        // Nothing listens there: the client starts and stays on its first screen.
        const ClientOptions o = clientOptions(freshFolder("museum-road-floor"), "http://127.0.0.1:9/", "127.0.0.1:9");
        if (StartClient(o) != 0) {
            state.SkipWithError("cannot start the client");
            break;
        }
        state.ResumeTiming();
        // Steps by the play session's own frame delta, so an idle frame covers the same span of
        // virtual time as a played one.
        for (long i = 0; i < frames; ++i) engine::Engine::RunFrame(PlaySession::c_frameDelta);
        state.PauseTiming();
        StopClient(o);
        // The clock must be running when the body ends, because a further pass would begin by
        // pausing it.
        state.ResumeTiming();
    }
    // Reported so that the two totals can be compared per frame, and to show whether the floor
    // used the script's count or the default.
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_MainRoadFloorIdleFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
