// Event bus dispatch (framework and game buses) and timer update, each beside
// a floor: a plain loop over std::function doing the same calls.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "app/GlobalEvent.h"
#include "app/Timer.h"
#include "engine/Time.h"
#include "game/EventHelper.h"

namespace {

// Key for the second dispatch benchmark. That one otherwise repeats the text-key benchmark, so the
// gap between the two results is the cost of the key.
enum class BenchEvent { Tick = 1 };

constexpr int kHandlers = 100;

struct Counter {
    long n = 0;
    // DoNotOptimize makes each increment count as observed, so the compiler can't fold a hundred
    // calls into one addition.
    void On(const ObjectArray&) { benchmark::DoNotOptimize(++n); }
};

// ---- dispatch of one event to 100 handlers

void BM_GlobalEvent_Dispatch100_TextKey(benchmark::State& state) {
    GlobalEvent::ResetForTests();
    // Sized up front because the bus is given the address of each element; growing the vector
    // after binding would move the counters away from those addresses.
    std::vector<Counter> handlers(kHandlers);
    for (auto& h : handlers) GlobalEvent::AddEvent("tick", EventHandle::Bind(&h, &Counter::On));
    // Built once outside the timed loop, so a dispatch isn't charged for making its argument
    // array.
    const ObjectArray args{1};
    for (auto _ : state) GlobalEvent::DispatchEvent("tick", args);
    // Counts handler calls rather than dispatches: 1,000 iterations report 100,000 items, which
    // makes the rate comparable with the floor's.
    state.SetItemsProcessed(state.iterations() * kHandlers);
    // Has to run while handlers is still alive, since the bound delegates point into it and the
    // bus is static.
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
    // Captures a reference to the element, so each call goes through one std::function and then
    // the same Counter::On that the bus reaches.
    for (auto& h : handlers) fns.emplace_back([&h](const ObjectArray& a) { h.On(a); });
    const ObjectArray args{1};
    for (auto _ : state)
        for (const auto& f : fns) f(args);
    state.SetItemsProcessed(state.iterations() * kHandlers);
}
BENCHMARK(BM_Floor_FunctionLoop100);

// ---- a game bus emission to 100 listeners

struct GameListener {
    long n = 0;
    void On(int v) { benchmark::DoNotOptimize(n += v); }
};

void BM_EventHelper_Emit100(benchmark::State& state) {
    std::vector<GameListener> listeners(kHandlers);
    for (auto& l : listeners) EventHelper::On("bench_tick", &l, &GameListener::On);
    for (auto _ : state) EventHelper::Emit("bench_tick", 1);
    state.SetItemsProcessed(state.iterations() * kHandlers);
    // Takes off the same object and method pairs that On added, before the vector holding the
    // listeners goes out of scope.
    for (auto& l : listeners) EventHelper::Off("bench_tick", &l, &GameListener::On);
}
BENCHMARK(BM_EventHelper_Emit100);

void BM_Floor_IntFunctionLoop100(benchmark::State& state) {
    std::vector<GameListener> listeners(kHandlers);
    std::vector<std::function<void(int)>> fns;
    for (auto& l : listeners) fns.emplace_back([&l](int v) { l.On(v); });
    for (auto _ : state)
        for (const auto& f : fns) f(1);
    state.SetItemsProcessed(state.iterations() * kHandlers);
}
BENCHMARK(BM_Floor_IntFunctionLoop100);

// ---- one timer update with N endless timers (10,000 is the figure; 1,000
// and 100,000 show the scaling per timer) ----

void TimerUpdate(benchmark::State& state, float wait) {
    const int n = static_cast<int>(state.range(0));
    Timer::DestroyAllTimer();
    std::vector<Counter> callbacks(static_cast<size_t>(n));
    for (auto& c : callbacks) Timer::CallBackOfIntervalTimer(wait, TimerCallBack::Bind(&c, &Counter::On));
    // No engine frame runs here, so the step is set by hand. Both the scaled and the unscaled
    // delta get it, so either clock advances by 16 ms per update.
    engine::Time::deltaTime = engine::Time::unscaledDeltaTime = 0.016f;
    for (auto _ : state) Timer::Update();
    // Counts one item per timer, so the rates for 1,000, 10,000 and 100,000 timers can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * n);
    Timer::DestroyAllTimer();
}

// At 0.016 a step, a wait of 1e9 would take over 60 billion updates, so this times the bookkeeping
// without callbacks.
void BM_Timer_Update_NotFiring(benchmark::State& state) { TimerUpdate(state, 1e9f); }
BENCHMARK(BM_Timer_Update_NotFiring)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Timer_Update_Firing(benchmark::State& state) { TimerUpdate(state, 0); }
BENCHMARK(BM_Timer_Update_Firing)->Arg(1000)->Arg(10000)->Arg(100000);

// The same advance, comparison and call over plain records.
void FloorTimers(benchmark::State& state, float wait) {
    struct Plain {
        float elapsed = 0;
        float wait = 0;
        std::function<void(const ObjectArray&)> fn;
    };
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> callbacks(static_cast<size_t>(n));
    std::vector<Plain> timers;
    for (auto& c : callbacks) timers.push_back({0, wait, [&c](const ObjectArray& a) { c.On(a); }});
    const ObjectArray args;
    const float dt = 0.016f;
    for (auto _ : state) {
        for (auto& t : timers) {
            t.elapsed += dt;
            // With wait 0 the first step gives 0.016 >= 0, so the record fires on each pass. With
            // 1e9 the comparison fails and the advance alone is timed.
            if (t.elapsed >= t.wait) {
                t.fn(args);
                // Starts again from zero and drops any overshoot, so time past the wait isn't
                // carried into the next period.
                t.elapsed = 0;
            }
        }
        // Makes the compiler treat the elapsed values as read by someone else. Without it the
        // writes of the non-firing case could be kept in registers or merged across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Floor_Timers_NotFiring(benchmark::State& state) { FloorTimers(state, 1e9f); }
BENCHMARK(BM_Floor_Timers_NotFiring)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Floor_Timers_Firing(benchmark::State& state) { FloorTimers(state, 0); }
BENCHMARK(BM_Floor_Timers_Firing)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
