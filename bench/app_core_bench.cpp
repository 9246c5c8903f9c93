// The framework core's hot paths, each beside a floor: a plain loop over a
// vector of std::function making the same calls; for routines, raw C++20
// coroutines making the same waits.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <vector>

#include "app/ApplicationManager.h"
#include "app/BehaviourRuntime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace {

constexpr int kSubscribers = 1000;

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

// Starting N routines on the runtime behaviour and resuming them once; each
// waits one frame and ends. Time per routine is the figure to compare.
void BM_RuntimeRoutines(benchmark::State& state) {
    engine::Engine::Reset();
    const int n = static_cast<int>(state.range(0));
    BehaviourRuntime* runtime = BehaviourRuntime::Instance();
    long steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) runtime->StartCoroutine(waitOneFrame(&steps));
        engine::Engine::RunFrame(0.016f);
    }
    benchmark::DoNotOptimize(steps);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_routine"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::Engine::Reset();
}
BENCHMARK(BM_RuntimeRoutines)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

// Floor: raw C++20 coroutines doing the same: the first step inside the start
// call, a wait for the next frame, one resume, the frame freed at the end.
struct RawRoutine {
    struct promise_type {
        int frame = 0;
        RawRoutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

int s_rawFrame = 0;

struct RawNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RawRoutine::promise_type> h) const noexcept {
        h.promise().frame = s_rawFrame;
    }
    void await_resume() const noexcept {}
};

RawRoutine rawWaitOneFrame(long* steps) {
    ++*steps;
    co_await RawNextFrame{};
    ++*steps;
}

void BM_RuntimeRoutines_RawCoroutineFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long steps = 0;
    std::vector<std::coroutine_handle<RawRoutine::promise_type>> pending;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) pending.push_back(rawWaitOneFrame(&steps).handle);
        ++s_rawFrame;
        for (auto h : pending) {
            if (h.promise().frame < s_rawFrame) h.resume();
            if (h.done()) h.destroy();
        }
        pending.clear();
    }
    benchmark::DoNotOptimize(steps);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_routine"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RuntimeRoutines_RawCoroutineFloor)->Unit(benchmark::kMicrosecond)->Arg(1000)->Arg(10000)->Arg(100000);

// The engine log stays quiet during the run.
struct QuietLog {
    QuietLog() { engine::Debug::SetSink(nullptr); }
} s_quiet;

}  // namespace
