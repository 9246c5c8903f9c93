// Saving one value into a record table of 50 keys (the whole file rewritten
// through a temporary file and a rename), beside the floor of writing and
// renaming the same bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"

namespace {

constexpr const char* kTable = "BenchTable";

// The private data root, removed when the run ends.
struct BenchRoot {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("museum-bench-records-" + std::to_string(::getpid()));
    bool used = false;
    ~BenchRoot() {
        if (!used) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
BenchRoot s_root;

// A private data root with a table of 50 keys of mixed types.
void PrepareTable() {
    static bool done = false;
    if (done) return;
    done = true;
    const auto& root = s_root.path;
    s_root.used = true;
    std::filesystem::remove_all(root);
    engine::Application::SetRoot(root.string());
    RecordManager::CleanCache();
    for (int i = 0; i < 50; ++i) {
        std::string key = "key" + std::to_string(i);
        switch (i % 4) {
            case 0: RecordManager::SaveRecord(kTable, key, "value text " + std::to_string(i)); break;
            case 1: RecordManager::SaveRecord(kTable, key, int32_t(i * 1000)); break;
            case 2: RecordManager::SaveRecord(kTable, key, float(i) + 0.25f); break;
            default: RecordManager::SaveRecord(kTable, key, engine::Vector3(float(i), 1, 2)); break;
        }
    }
}

void BM_RecordSave50Keys(benchmark::State& state) {
    PrepareTable();
    float v = 0;
    for (auto _ : state) {
        bool ok = RecordManager::SaveRecord(kTable, "key25", v += 1);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(RecordTable::Serialize(RecordManager::GetData(kTable)).size()));
}
BENCHMARK(BM_RecordSave50Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Floor: the same table text written to a temporary file in the same folder,
// flushed and renamed over its target.
void BM_WriteFileAtomicFloor(benchmark::State& state) {
    PrepareTable();
    const std::string text = RecordTable::Serialize(RecordManager::GetData(kTable));
    const std::string path = RecordManager::GetPath("BenchFloor");
    for (auto _ : state) {
        bool ok = engine::WriteFileAtomic(path, text);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WriteFileAtomicFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The in-memory part of a save: setting the value and serializing the table.
void BM_RecordSerialize50Keys(benchmark::State& state) {
    PrepareTable();
    RecordTable& table = RecordManager::GetData(kTable);
    float v = 0;
    for (auto _ : state) {
        table.SetRecord("key25", v += 1);
        std::string text = RecordTable::Serialize(table);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_RecordSerialize50Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
