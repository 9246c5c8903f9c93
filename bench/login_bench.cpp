// A full login on loopback: account-server prelogin (key exchange,
// challenge, encrypted login) and the game login, against the local servers,
// in wall time; the counters give the messages it took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <thread>

#include "support/UpwardFakes.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ProtectedStore.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/MailStorage.h"
#include "game/Network.h"
#include "game/NetworkHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/ProtocolRegister.h"
#include "game/RelicStorage.h"
#include "game/TaskStorage.h"
#include "support/peers/LocalServers.h"

namespace {

void BM_FullLoginOnLoopback(benchmark::State& state) {
    engine::Debug::SetMainThread();
    engine::Debug::SetSink(nullptr);
    engine::Application::SetRoot((std::filesystem::temp_directory_path() / "museum-login-bench").string());
    // Outlives all the iterations, so the request and frame counts add up over the logins and are
    // averaged at the end.
    peers::LocalServers servers;
    peers::GameServer& game = servers.game;
    peers::AccountServer& accounts = servers.account;
    GameSettings::AccountServerURL = accounts.Url();
    GameSettings::GameServerAddress = "";
    testsupport::FakeResourceProvider texts;
    // Answers each text lookup with "not found", so the login runs without resource files.
    texts.LoadTextFn = [](const std::string&) { return std::optional<std::string>(); };

    int logins = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the objects of the previous login before new ones are made, with the clock
        // stopped.
        engine::Engine::Reset();
        NetworkHelper::SECRET.fill(0);  // each login as in a fresh process
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        // Called for its effect of bringing the network object into being before the components
        // that follow; the result isn't needed.
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<PlayerStorage>();
        model->AddComponent<RelicStorage>();
        model->AddComponent<TaskStorage>();
        model->AddComponent<MailStorage>();
        PlayerAccountStorage* account = PlayerAccountStorage::Instance();
        // Gives the new components one frame before the login starts, outside the timed part.
        engine::Engine::RunFrame(1.0f / 60);
        bool done = false;
        int token = 0;
        // Each progress event overwrites done: 0.5 leaves it false, and 1 or more ends the wait
        // loop below.
        EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(&token, [&](float p) { done = p >= 1.0f; }));
        // A new name for each login (bench0, bench1 and so on), so no iteration meets an account
        // that an earlier one used.
        account->Account = "bench" + std::to_string(logins++);
        account->Password = "";
        state.ResumeTiming();

        account->StartPrelogin();
        // Limits the wait to ten seconds of wall time, so a login that stalls ends in an error and
        // not in an endless loop.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < giveUp) {
            // The client's side moves on with engine frames, so they are pumped here while the
            // servers answer.
            engine::Engine::RunFrame(1.0f / 60);
            std::this_thread::yield();
        }

        // The lambda is a different one from that given to On; the address of token is what ties
        // the two together. The handler has to go before this pass ends, because it refers to the
        // local variable done.
        EventHelper::Off(GameEvents::LoginProgress, Callback<float>::Bind(&token, [](float) {}));
        if (!done) {
            state.SkipWithError("login did not reach progress 1");
            break;
        }
    }
    engine::Engine::Reset();
    // A double, so the divisions below keep their fraction, and at least 1, so a run without any
    // login doesn't divide by zero.
    const double n = logins ? logins : 1;
    state.counters["http_requests_per_login"] = accounts.Stats().requests / n;
    state.counters["frames_sent_per_login"] = game.Requests().size() / n;
    state.counters["frames_received_per_login"] = game.Sent().size() / n;
}
// Wall time is what counts here, as waiting for a reply uses little CPU time.
BENCHMARK(BM_FullLoginOnLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
