// One frame of 1,000 running tweens, beside a floor: a plain loop doing the
// same easing and the same transform writes.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/AnimInterp.h"
#include "assets/AnimSystem.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace {

// Shared by the measured run and its floor, so their items-per-second figures compare directly.
constexpr int kTweens = 1000;

std::vector<engine::GameObject*> makeObjects() {
    std::vector<engine::GameObject*> objs;
    for (int i = 0; i < kTweens; ++i) objs.push_back(engine::GameObject::Create("T"));
    return objs;
}

void BM_AnimSystem_Frame1000Moves(benchmark::State& state) {
    engine::Engine::Reset();
    auto objs = makeObjects();
    for (auto* go : objs)
        AnimSystem::Move(go, engine::Vector3{0, 0, 0}, engine::Vector3{100, 50, 0}, 0, 1e6f, true,
                         InterpType::OutQuad, false, RepeatType::Loop, -1);
    AnimSystem* system = AnimSystem::GetInstance();
    // Update is called directly, without an engine frame around it, so the step is set by hand
    // once and stays 1/60 s for the whole run.
    engine::Time::deltaTime = 1.0f / 60;
    for (auto _ : state) system->Update();
    state.SetItemsProcessed(state.iterations() * kTweens);
    engine::Engine::Reset();
}
BENCHMARK(BM_AnimSystem_Frame1000Moves);

void BM_Floor_PlainEasingLoop1000(benchmark::State& state) {
    engine::Engine::Reset();
    // Keeps what a tween needs side by side in one vector, so the floor pays for no lookup or
    // bookkeeping.
    struct Plain {
        engine::Transform* t;
        engine::Vector3 from, to;
        float time, total;
    };
    std::vector<Plain> tweens;
    // At 1/60 s a frame, a total of 1e6 s takes about 60 million frames, so the loop needs no
    // end-of-tween branch.
    for (auto* go : makeObjects()) tweens.push_back({go->transform(), {0, 0, 0}, {100, 50, 0}, 0, 1e6f});
    const float dt = 1.0f / 60;
    for (auto _ : state)
        for (Plain& p : tweens) {
            p.time += dt;
            // z runs from 0 to 0 but is still eased, which keeps three easing calls per tween.
            p.t->SetLocalPosition({AnimInterp::Get(InterpType::OutQuad, p.from.x, p.to.x, p.time, p.total),
                                   AnimInterp::Get(InterpType::OutQuad, p.from.y, p.to.y, p.time, p.total),
                                   AnimInterp::Get(InterpType::OutQuad, p.from.z, p.to.z, p.time, p.total)});
        }
    state.SetItemsProcessed(state.iterations() * kTweens);
    engine::Engine::Reset();
}
BENCHMARK(BM_Floor_PlainEasingLoop1000);

}  // namespace
