// Event bus dispatch and timer update, each beside a floor: a plain loop over
// std::function doing the same calls.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "app/GlobalEvent.h"
#include "app/Timer.h"
#include "engine/Time.h"

namespace {

enum class BenchEvent { Tick = 1 };

constexpr int kHandlers = 100;
constexpr int kTimers = 10000;

struct Counter {
    long n = 0;
    void On(const ObjectArray&) { benchmark::DoNotOptimize(++n); }
};

// ---- dispatch of one event to 100 handlers ----

void BM_GlobalEvent_Dispatch100_TextKey(benchmark::State& state) {
    GlobalEvent::ResetForTests();
    std::vector<Counter> handlers(kHandlers);
    for (auto& h : handlers) GlobalEvent::AddEvent("tick", EventHandle::Bind(&h, &Counter::On));
    const ObjectArray args{1};
    for (auto _ : state) GlobalEvent::DispatchEvent("tick", args);
    state.SetItemsProcessed(state.iterations() * kHandlers);
    GlobalEvent::ResetForTests();
}
BENCHMARK(BM_GlobalEvent_Dispatch100_TextKey);

void BM_GlobalEvent_Dispatch100_EnumKey(benchmark::State& state) {
    GlobalEvent::ResetForTests();
    std::vector<Counter> handlers(kHandlers);
    for (auto& h : handlers) GlobalEvent::AddEvent(BenchEvent::Tick, EventHandle::Bind(&h, &Counter::On));
    const ObjectArray args{1};
    for (auto _ : state) GlobalEvent::DispatchEvent(BenchEvent::Tick, args);
    state.SetItemsProcessed(state.iterations() * kHandlers);
    GlobalEvent::ResetForTests();
}
BENCHMARK(BM_GlobalEvent_Dispatch100_EnumKey);

void BM_Floor_FunctionLoop100(benchmark::State& state) {
    std::vector<Counter> handlers(kHandlers);
    std::vector<std::function<void(const ObjectArray&)>> fns;
    for (auto& h : handlers) fns.emplace_back([&h](const ObjectArray& a) { h.On(a); });
    const ObjectArray args{1};
    for (auto _ : state)
        for (const auto& f : fns) f(args);
    state.SetItemsProcessed(state.iterations() * kHandlers);
}
BENCHMARK(BM_Floor_FunctionLoop100);

// ---- one timer update with 10,000 endless timers ----

void TimerUpdate(benchmark::State& state, float wait) {
    Timer::DestroyAllTimer();
    std::vector<Counter> callbacks(kTimers);
    for (auto& c : callbacks) Timer::CallBackOfIntervalTimer(wait, TimerCallBack::Bind(&c, &Counter::On));
    engine::Time::deltaTime = engine::Time::unscaledDeltaTime = 0.016f;
    for (auto _ : state) Timer::Update();
    state.SetItemsProcessed(state.iterations() * kTimers);
    Timer::DestroyAllTimer();
}

void BM_Timer_Update10k_NotFiring(benchmark::State& state) { TimerUpdate(state, 1e9f); }
BENCHMARK(BM_Timer_Update10k_NotFiring);

void BM_Timer_Update10k_Firing(benchmark::State& state) { TimerUpdate(state, 0); }
BENCHMARK(BM_Timer_Update10k_Firing);

// The same advance, comparison and call over plain records.
void FloorTimers(benchmark::State& state, float wait) {
    struct Plain {
        float elapsed = 0;
        float wait = 0;
        std::function<void(const ObjectArray&)> fn;
    };
    std::vector<Counter> callbacks(kTimers);
    std::vector<Plain> timers;
    for (auto& c : callbacks) timers.push_back({0, wait, [&c](const ObjectArray& a) { c.On(a); }});
    const ObjectArray args;
    const float dt = 0.016f;
    for (auto _ : state) {
        for (auto& t : timers) {
            t.elapsed += dt;
            if (t.elapsed >= t.wait) {
                t.fn(args);
                t.elapsed = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}

void BM_Floor_Timers10k_NotFiring(benchmark::State& state) { FloorTimers(state, 1e9f); }
BENCHMARK(BM_Floor_Timers10k_NotFiring);

void BM_Floor_Timers10k_Firing(benchmark::State& state) { FloorTimers(state, 0); }
BENCHMARK(BM_Floor_Timers10k_Firing);

}  // namespace
