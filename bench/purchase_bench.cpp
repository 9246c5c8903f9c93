// 500 purchase verifications queued and then answered: every queue change
// rewrites the user's resend record (1,000 rewrites in all), beside the floor
// of writing the same 1,000 file texts atomically.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "sdk/SDKManager.h"
#include "sdk/purchase/PaymentVerificationManager.h"
#include "sdk/purchase/ResendMessageManager.h"

namespace {

constexpr int kPurchases = 500;

// Both benchmarks call this, but the static flag lets only the first call act, since a second
// removal would delete records in use. The process id in the folder name keeps two runs at the
// same time apart.
void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    auto root = std::filesystem::temp_directory_path() / ("museum-bench-purchase-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    engine::Application::SetRoot(root.string());
    engine::Debug::SetLogEnabled(false);
    RecordManager::CleanCache();
}

// Runs before every pass over the road, outside the timed part, so that no pass starts with the
// queue of the one before. The resets come first, as they would otherwise undo the Init and the
// login.
void StartVerifier() {
    SDKManager::ResetForTests();
    ResendMessageManager::ResetForTests();
    PaymentVerificationManager::ResetForTests();
    RecordManager::CleanCache();
    PaymentVerificationManager::Init(std::make_shared<NetworkVerificationImplement>());
    ResendMessageManager::OnUserLogin(0, "bench-user");
}

// Depends on i alone, so the same purchase can be built again later: i = 7 gives "gem1" and a
// receipt starting "receipt-7-". Goods repeat every six purchases, receipts never do.
OnPayInfo Paid(int i) {
    OnPayInfo info;
    info.isSuccess = true;
    info.goodsId = "gem" + std::to_string(i % 6);
    info.storeName = StoreName::WX;
    info.receipt = "receipt-" + std::to_string(i) + "-0123456789abcdef0123456789abcdef";
    return info;
}

// Takes the receipt from Paid(i) so that the answer carries exactly the text that was queued; the
// id repeats the i % 6 rule and must change together with it.
std::string Reply(int i) {
    return nlohmann::json{{"code", 0}, {"id", "gem" + std::to_string(i % 6)}, {"number", 0}, {"repeatReceipt", false},
                          {"receipt", Paid(i).receipt}}
        .dump();
}

// One run of the road; `texts`, when given, collects the record file after each write.
void RunRoad(std::vector<std::string>* texts) {
    const std::string path = RecordManager::GetPath(ResendMessageManager::ResendMsgFile);
    // Opens the file anew each time, because a stream kept open would not follow a file replaced
    // by rename. With null texts it returns before any reading, which keeps the timed run free of
    // it.
    auto snapshot = [&] {
        if (!texts) return;
        std::ifstream in(path, std::ios::binary);
        texts->emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = 0; i < kPurchases; ++i) {
        SDKManager::s_payCallBack.Invoke(Paid(i));
        snapshot();
    }
    // Answers start only after the last purchase is queued, and come in queue order, oldest first.
    for (int i = 0; i < kPurchases; ++i) {
        ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply(i));
        snapshot();
    }
}

void BM_Verify500QueuedThenAnswered(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        state.PauseTiming();
        StartVerifier();
        state.ResumeTiming();
        RunRoad(nullptr);
        benchmark::DoNotOptimize(ResendMessageManager::msgs.size());
    }
    // Two items per purchase, one queued and one answered: 1,000 per iteration, the same count the
    // floor reports.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kPurchases);
}
BENCHMARK(BM_Verify500QueuedThenAnswered)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor: the same 1,000 file texts, each written to a temporary file, flushed and renamed.
void BM_Verify500FloorAtomicWrites(benchmark::State& state) {
    Prepare();
    // Static because the library may call this function several times while it settles the
    // iteration count; the road is then run once to collect the texts.
    static std::vector<std::string> texts;
    if (texts.empty()) {
        StartVerifier();
        RunRoad(&texts);
    }
    const std::string path = RecordManager::GetPath("BenchResendFloor");
    for (auto _ : state) {
        for (const auto& t : texts) {
            bool ok = engine::WriteFileAtomic(path, t);
            benchmark::DoNotOptimize(ok);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_Verify500FloorAtomicWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
