// A synchronous load by logical name of an asset already cached (built-in
// resources, caching on, a 1,000-row manifest), beside the floor of one hash
// map lookup of the same name to the same object.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>

#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/AssetTypes.h"
#include "engine/FileIO.h"

namespace {

namespace fs = std::filesystem;

const char* const kName = "Icon500";

// A resources folder of its own, removed at exit.
struct BenchResources {
    std::string folder;
    BenchResources() {
        folder = (fs::temp_directory_path() / ("museum-bench-resources-" + std::to_string(::getpid()))).string();
        std::string manifest = "key\tPath\n";
        for (int i = 0; i < 1000; ++i) {
            const std::string n = std::to_string(i);
            manifest += "icon" + n + "\tui/Icon" + n + ".asset\n";
        }
        engine::WriteFileAtomic(folder + "/ResourcesManifest.txt", manifest);
        engine::WriteFileAtomic(folder + "/ui/Icon500.asset",
                                R"({"assets": [{"type": "Texture", "values": {"width": 64, "height": 64}}]})");
        engine::Application::builtinResourcesPath = folder;
        engine::Application::isPlaying = true;
        // Benchmarks run earlier in the process may have read another manifest.
        ResourcesConfigManager::ClearConfig();
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
    }
    ~BenchResources() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void Prepare() {
    static BenchResources resources;
    ResourceManager::Load(kName);  // reads the manifest and caches the entry
}

// Each iteration takes one more reference; the count stays far from its limit.
void BM_ResourceManagerLoadCached(benchmark::State& state) {
    Prepare();
    const std::string name = kName;
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::Load(name));
}
BENCHMARK(BM_ResourceManagerLoadCached);

void BM_ResourceManagerTypedLoadCached(benchmark::State& state) {
    Prepare();
    const std::string name = kName;
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::Load<engine::Texture>(name));
}
BENCHMARK(BM_ResourceManagerTypedLoadCached);

// Floor: the same name looked up in one hash map that holds the same object.
void BM_HashMapLookupFloor(benchmark::State& state) {
    Prepare();
    std::unordered_map<std::string, std::shared_ptr<engine::Asset>> map;
    for (int i = 0; i < 1000; ++i) map["Icon" + std::to_string(i)] = nullptr;
    map[kName] = ResourceManager::Load(kName);
    const std::string name = kName;
    for (auto _ : state) benchmark::DoNotOptimize(map.find(name)->second);
}
BENCHMARK(BM_HashMapLookupFloor);

}  // namespace
