// A hot update of 100 bundles of 256 KB from the local file server, beside
// the floor of downloading the same files with plain libcurl into files; and
// verifying the downloaded bundles' hashes, beside the hash function alone
// over the same bytes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "assets/HotUpdateManager.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/BundleBuilder.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Hash128.h"
#include "support/peers/FileServer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kBundles = 100;
// 262,144 bytes of text per bundle, or 26,214,400 for the set. The throughput figures below use
// this payload size and leave out what the bundle format adds.
constexpr size_t kBundleSize = 256 * 1024;

// Writes one text file per bundle with a JSON description of the set, and builds that into out. It
// then builds the version bundle separately and copies it in. The small argument becomes the
// version number that tells two sets apart, and seed decides their contents.
void BuildSet(const std::string& src, const std::string& out, int small, unsigned seed) {
    std::mt19937 gen(seed);
    std::string description = R"({"bundles": [)";
    for (int i = 0; i < kBundles; ++i) {
        std::string text(kBundleSize, 'a');
        // Seeded letters make the text repeatable from run to run, while different seeds give the
        // shipped and server sets different contents under the same names.
        for (char& c : text) c = static_cast<char>('a' + gen() % 26);
        const std::string name = "b" + std::to_string(i);
        engine::WriteFileAtomic(src + "/" + name + "/" + name + ".txt", text);
        // The comma goes before each entry except the first, which keeps the array valid JSON. For
        // i = 0 this appends {"name": "b0", "files": ["b0/b0.txt"]}.
        description += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "files": [")" + name + "/" + name + R"(.txt"]})";
    }
    description += "]}";
    engine::WriteFileAtomic(src + "/bundles.json", description);
    engine::BundleBuilder::Build(src, out);
    engine::WriteFileAtomic(src + "/Version.json", R"({"LargeVersion": 1, "SmallVerson": )" + std::to_string(small) + "}");
    engine::WriteFileAtomic(src + "/version.json", R"({"manifest": "VM", "bundles": [{"name": "version", "files": ["Version.json"]}]})");
    // Built into a folder of its own, with just the version bundle copied over, so that the other
    // output of this second build doesn't mix with that of the hundred bundles.
    engine::BundleBuilder::Build(src, src + "/vout", "version.json");
    fs::copy_file(src + "/vout/version", out + "/version", fs::copy_options::overwrite_existing);
}

// Owns the folder tree and file server that the benchmarks here share. Enter and Leave bracket the
// use of the global engine state, and the destructor removes the files.
struct Setup {
    std::string root;
    std::unique_ptr<peers::FileServer> server;
    std::vector<std::string> urls;
    Setup() {
        // The process id keeps two runs at the same time out of each other's folders.
        root = (fs::temp_directory_path() / ("museum-bench-hotupdate-" + std::to_string(::getpid()))).string();
        // Matches the 1.0 in the server folder below.
        engine::Application::version = "1.0";
        engine::Application::isPlaying = true;
        // The shipped set gets small version 0 and the server set 1, so the client finds a newer
        // version to fetch. Seeds 1 and 2 make the contents of the bundles differ as well.
        BuildSet(root + "/src-shipped", root + "/app/streaming", 0, 1);
        BuildSet(root + "/src-server", root + "/server/Android/1.0", 1, 2);
        server = std::make_unique<peers::FileServer>(peers::FileServerOptions{0, root + "/server", nullptr});
        for (int i = 0; i < kBundles; ++i) urls.push_back(server->Url() + "/Android/1.0/b" + std::to_string(i));
    }
    // Bundle mode in this benchmark's folder; Leave puts the other benchmarks' state back.
    void Enter() {
        m_savedRoot = engine::Application::root();
        engine::Application::SetRoot(root + "/app");
        ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
    }
    void Leave() {
        // Has to come before the root is put back: Clean deletes persistentDataPath() as it stands
        // at the call, which must still be this benchmark's folder.
        Clean();
        ResourceManager::ResetForTests();
        engine::Application::SetRoot(m_savedRoot);
    }
    std::string m_savedRoot;
    ~Setup() {
        // Stops the server before the files it serves are deleted.
        server.reset();
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        fs::remove_all(root, ec);
    }
    // Forgets the installed update.
    void Clean() {
        std::error_code ec;
        fs::remove_all(engine::Application::persistentDataPath(), ec);
        // The files on disk are gone by now, so the records and update state held in memory have
        // to go too, or they would describe an update that no longer exists.
        RecordManager::CleanCache();
        HotUpdateManager::ResetForTests();
    }
};

// Builds everything on first use, so a run filtered to other benchmarks doesn't pay for two
// hundred bundles.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void BM_HotUpdate100Bundles(benchmark::State& state) {
    Setup& s = TheSetup();
    s.Enter();
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the client back to the shipped set with the clock stopped, so each iteration is a
        // complete update and not a check that finds nothing to do.
        s.Clean();
        state.ResumeTiming();
        HotUpdateStatusEnum last = HotUpdateStatusEnum::Updating;
        // Its address gives the lambda an owner to be bound to; the value isn't used.
        int token = 0;
        HotUpdateManager::StartHotUpdate(s.server->Url(), HotUpdateCallBack::Bind(&token, [&](const HotUpdateStatusInfo& i) {
            last = i.m_status;
        }));
        // The callback changes last from within RunFrame, so frames must be pumped until one of
        // the five final results arrives. The failures are listed too, or a failed update would
        // loop forever.
        while (last != HotUpdateStatusEnum::UpdateSuccess && last != HotUpdateStatusEnum::UpdateFail &&
               last != HotUpdateStatusEnum::NoUpdate && last != HotUpdateStatusEnum::VersionFileDownLoadFail &&
               last != HotUpdateStatusEnum::Md5FileDownLoadFail) {
            engine::Engine::RunFrame(1.0f / 60);
            // Gives the processor to other threads, such as a file server thread, between frames.
            std::this_thread::yield();
        }
        if (last != HotUpdateStatusEnum::UpdateSuccess) state.SkipWithError("the update failed");
    }
    s.Leave();
    state.SetBytesProcessed(state.iterations() * kBundles * static_cast<int64_t>(kBundleSize));
}
BENCHMARK(BM_HotUpdate100Bundles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    // fwrite returns whole items, so multiplying by size gives bytes: size 1 and count 16,384
    // return 16,384. libcurl takes any other number than it passed in as a write error and ends
    // the transfer.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void BM_Floor_Curl100FilesToDisk(benchmark::State& state) {
    Setup& s = TheSetup();
    const std::string folder = s.root + "/curl";
    fs::create_directories(folder);
    // One handle serves all the files, which lets libcurl reuse its connection, so the floor isn't
    // charged for a new connection per file.
    CURL* easy = curl_easy_init();
    for (auto _ : state) {
        for (int i = 0; i < kBundles; ++i) {
            std::FILE* f = std::fopen((folder + "/b" + std::to_string(i)).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_URL, s.urls[static_cast<size_t>(i)].c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, f);
            curl_easy_perform(easy);
            std::fclose(f);
        }
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(state.iterations() * kBundles * static_cast<int64_t>(kBundleSize));
}
BENCHMARK(BM_Floor_Curl100FilesToDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Reads the built server bundles into memory once, so that the two hash benchmarks work on the
// same bytes and don't time the disk.
std::vector<std::string>& ServerBytes() {
    static std::vector<std::string> bytes = [] {
        std::vector<std::string> out;
        Setup& s = TheSetup();
        for (int i = 0; i < kBundles; ++i) out.push_back(*engine::ReadWholeFile(s.root + "/server/Android/1.0/b" + std::to_string(i)));
        return out;
    }();
    return bytes;
}

void BM_VerifyHashes100Bundles(benchmark::State& state) {
    auto& bytes = ServerBytes();
    std::vector<engine::Hash128> expected;
    for (const auto& b : bytes) {
        engine::Hash128 h;
        // A bundle ends with its 16-byte hash, which is taken as the expected value for that
        // bundle.
        std::copy_n(b.end() - 16, 16, h.bytes.begin());
        expected.push_back(h);
    }
    for (auto _ : state)
        for (size_t i = 0; i < bytes.size(); ++i) benchmark::DoNotOptimize(HotUpdateManager::VerifyBundleBytes(bytes[i], expected[i]));
    state.SetBytesProcessed(state.iterations() * kBundles * static_cast<int64_t>(kBundleSize));
}
BENCHMARK(BM_VerifyHashes100Bundles)->Unit(benchmark::kMillisecond);

void BM_Floor_Hash128Alone100Bundles(benchmark::State& state) {
    auto& bytes = ServerBytes();
    for (auto _ : state)
        for (const auto& b : bytes) benchmark::DoNotOptimize(engine::Hash128::Compute(std::string_view(b.data(), b.size() - 16)));
    state.SetBytesProcessed(state.iterations() * kBundles * static_cast<int64_t>(kBundleSize));
}
BENCHMARK(BM_Floor_Hash128Alone100Bundles)->Unit(benchmark::kMillisecond);

}  // namespace
