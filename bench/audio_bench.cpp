// One frame of the audio players with 64 playing sources (the facade's
// state checks and fades, and each source's advance), beside the floor of
// advancing 64 plain positions and volumes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/AudioPlayManager.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/FileIO.h"

namespace {

namespace fs = std::filesystem;

void BM_AudioFrame64Sources(benchmark::State& state) {
    // The process id in the folder name keeps two runs at the same time from sharing files.
    const std::string folder = (fs::temp_directory_path() / ("museum-bench-audio-" + std::to_string(::getpid()))).string();
    engine::WriteFileAtomic(folder + "/loop.asset", R"({"assets": [{"type": "AudioClip", "values": {"length": 1000}}]})");
    engine::WriteFileAtomic(folder + "/ResourcesManifest.txt", "key\tPath\nloop\tloop\n");
    const std::string savedRes = engine::Application::builtinResourcesPath;
    // Set before ResourceManager starts, so that the clip name resolves inside the temporary
    // folder; the saved path goes back at the end.
    engine::Application::builtinResourcesPath = folder;
    engine::Application::isPlaying = true;
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    AudioPlayManager::Init();
    std::vector<engine::AudioSource*> sources;
    // 48 effects here and 16 music sources below make the 64 that the floor also advances.
    for (int i = 0; i < 48; ++i) sources.push_back(AudioPlayManager::PlaySFX2D("loop")->source());
    for (int c = 0; c < 16; ++c) sources.push_back(AudioPlayManager::PlayMusic2D("loop", c, 1, true, 100.0f)->source());
    AudioPlayManager* manager = AudioPlayManager::s_instance.get();
    for (auto _ : state) {
        // No engine frame runs here, so both halves of a frame are driven by hand: the manager
        // first, then each source by 1/60 s.
        manager->Update();
        for (engine::AudioSource* s : sources) s->Advance(1.0f / 60);
    }
    AudioPlayManager::ResetForTests();
    engine::Application::builtinResourcesPath = savedRes;
    // With an error code, a failed clean-up is ignored instead of throwing out of the benchmark.
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_AudioFrame64Sources);

void BM_Floor_Advance64Positions(benchmark::State& state) {
    std::vector<float> time(64, 0), volume(64, 0);
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        for (size_t i = 0; i < 64; ++i) {
            time[i] += dt;
            if (time[i] >= 1000) time[i] = 0;
            // The volume reaches 1 after about 60 passes and then stays there, but the addition
            // and the clamp are still done on every pass.
            volume[i] = std::min(1.0f, volume[i] + dt);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_Advance64Positions);

}  // namespace
