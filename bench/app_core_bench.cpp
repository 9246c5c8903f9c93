// The framework core's hot paths, each beside a floor: a plain loop over a
// vector of std::function making the same calls.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "app/ApplicationManager.h"
#include "app/BehaviourRuntime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace {

constexpr int kSubscribers = 1000;
constexpr int kRoutines = 10000;

// One frame of the every-frame fan-out with 1,000 subscribers.
void BM_ApplicationUpdateFanOut(benchmark::State& state) {
    engine::Engine::Reset();
    ApplicationManager::ResetForTests();
    engine::GameObject* go = engine::GameObject::Create("Application");
    go->SetActive(false);  // the fan-out only, no start-up
    ApplicationManager* app = go->AddComponent<ApplicationManager>();
    static int token;
    long counter = 0;
    for (int i = 0; i < kSubscribers; ++i)
        ApplicationManager::s_OnApplicationUpdate.Add(&token, [&counter] { ++counter; }, i);
    for (auto _ : state) app->Update();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kSubscribers);
    ApplicationManager::ResetForTests();
    engine::Engine::Reset();
}
BENCHMARK(BM_ApplicationUpdateFanOut);

void BM_ApplicationUpdateFanOut_Floor(benchmark::State& state) {
    long counter = 0;
    std::vector<std::function<void()>> subscribers;
    for (int i = 0; i < kSubscribers; ++i) subscribers.emplace_back([&counter] { ++counter; });
    for (auto _ : state)
        for (const auto& f : subscribers) f();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kSubscribers);
}
BENCHMARK(BM_ApplicationUpdateFanOut_Floor);

engine::Routine waitOneFrame(long* steps) {
    ++*steps;
    co_await engine::NextFrame{};
    ++*steps;
}

// Starting 10,000 routines on the runtime behaviour and resuming them once;
// each waits one frame and ends.
void BM_RuntimeRoutines(benchmark::State& state) {
    engine::Engine::Reset();
    BehaviourRuntime* runtime = BehaviourRuntime::Instance();
    long steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRoutines; ++i) runtime->StartCoroutine(waitOneFrame(&steps));
        engine::Engine::RunFrame(0.016f);
    }
    benchmark::DoNotOptimize(steps);
    state.SetItemsProcessed(state.iterations() * kRoutines);
    engine::Engine::Reset();
}
BENCHMARK(BM_RuntimeRoutines)->Unit(benchmark::kMicrosecond);

void BM_RuntimeRoutines_Floor(benchmark::State& state) {
    long steps = 0;
    std::vector<std::function<void()>> pending;
    pending.reserve(kRoutines);
    for (auto _ : state) {
        for (int i = 0; i < kRoutines; ++i) {
            ++steps;  // the first step, inside the start call
            pending.emplace_back([&steps] { ++steps; });
        }
        for (const auto& f : pending) f();
        pending.clear();
    }
    benchmark::DoNotOptimize(steps);
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_RuntimeRoutines_Floor)->Unit(benchmark::kMicrosecond);

// The engine log stays quiet during the run.
struct QuietLog {
    QuietLog() { engine::Debug::SetSink(nullptr); }
} s_quiet;

}  // namespace
