// One late frame of the bundle countdown with 1,000 tracked bundles, beside
// the floor of counting down 1,000 plain floats; one memory sample and
// release decision, beside the floor of reading the memory file whole.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetsUnloadHandler.h"
#include "assets/MemoryInfo.h"
#include "assets/MemoryManager.h"
#include "engine/Time.h"

namespace {

void BM_UnloadHandlerFrame1000Bundles(benchmark::State& state) {
    AssetsUnloadHandler::ResetForTests();
    for (int i = 0; i < 1000; ++i) {
        auto record = std::make_shared<UnloadAssetInfo>();
        record->assetsName = "bundle" + std::to_string(i);
        record->unloadBundleTime = 1e30f;  // never runs out here
        AssetsUnloadHandler::unloadBundleQue.emplace_back(record->assetsName, record);
    }
    engine::Time::deltaTime = 1.0f / 60;
    for (auto _ : state) AssetsUnloadHandler::LateUpdate();
    AssetsUnloadHandler::ResetForTests();
}
BENCHMARK(BM_UnloadHandlerFrame1000Bundles);

void BM_Floor_CountDown1000Floats(benchmark::State& state) {
    std::vector<float> times(1000, 1e30f);
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        for (float& t : times) {
            t -= dt;
            if (t <= 0) break;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_CountDown1000Floats);

void BM_MemorySampleAndDecision(benchmark::State& state) {
    MemoryManager::ResetForTests();
    for (auto _ : state) {
        MemoryManager::tempTime = 0;  // every iteration samples
        MemoryManager::LateUpdate();
        benchmark::DoNotOptimize(MemoryManager::NeedReleaseMemory());
    }
    MemoryManager::ResetForTests();
}
BENCHMARK(BM_MemorySampleAndDecision);

void BM_Floor_ReadMemInfo(benchmark::State& state) {
    char buffer[8192];
    for (auto _ : state) {
        std::FILE* f = std::fopen("/proc/meminfo", "r");
        size_t n = f ? std::fread(buffer, 1, sizeof buffer, f) : 0;
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Floor_ReadMemInfo);

}  // namespace
