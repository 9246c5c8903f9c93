// A whole purchase from goods choice to the delivered result: the store
// controller, the spending check, the bridge's pay service with its prepay
// round trip to the local framework server, the fake native SDK's payment
// (its result two frames later), the verification round trip through the
// resend queue and the delivered PayResult. A purchase right after another
// waits for the rest of the queue's 2-second turn, so the frame step decides
// the frame count. The floor is one framework request answered through the
// same server and frame loop (a redeem code).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/UpwardFakes.h"
#include "app/ApplicationManager.h"
#include "app/Timer.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FakeNativeSdk.h"
#include "engine/Log.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/NetworkManager.h"
#include "netfw/controllers/AnnouncementController.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/StorePayController.h"
#include "sdk/SDKManager.h"
#include "sdk/SdkSetup.h"
#include "sdk/purchase/PayReSend.h"
#include "sdk/purchase/PaymentVerificationManager.h"
#include "sdk/purchase/ResendMessageManager.h"
#include "sdk/realname/RealNameManager.h"
#include "app/GlobalEvent.h"
#include "support/peers/FwControllerServer.h"

namespace {

// Resource texts by name. The provider's two functions in Road both read this map, so a name
// reported as existing can also be loaded.
std::map<std::string, std::string> s_resources;
// Counts every Frame call; Run sets it to zero once the set-up is over.
int s_frames = 0;
float s_dt = 0.001f;  // the frame step
// Text for a failed run. Purchase overwrites it with the stage that failed; Redeem leaves it as it
// is.
std::string s_failure = "the road did not finish";

void Frame() {
    engine::Engine::RunFrame(s_dt);
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    ++s_frames;
}

// Runs frames until the condition holds, or gives up with false after 10 seconds of wall time. The
// condition is tested before the first frame, so one that already holds costs no frame.
bool Pump(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Frame();
        // Wall time and game time are separate: each pass sleeps about 50 microseconds, yet moves
        // the game on by s_dt. A full 2-second queue turn is thus about 2,000 frames at a 1 ms
        // step and about 118 at 17 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// One client: SDK layer, network and controllers, logged in with the server.
struct Road {
    // Declared first, so it is destroyed last: the server still exists while the destructor's body
    // disposes of the network client.
    peers::FwControllerServer server;
    std::vector<PayResult> results;
    std::vector<RemeedCodeUse2Client> redeemed;
    // Optional, so that it is created only after the config text is in the map and dropped at a
    // chosen point of the teardown.
    std::optional<testsupport::FakeResourceProvider> m_texts;

    // Builds from the bottom up: storage and config, the SDK layer on the fake native side, the
    // network, then the controllers. The listeners are added before connecting, so no answer can
    // arrive unheard.
    Road() {
        auto root = std::filesystem::temp_directory_path() / ("museum-bench-controllers-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        engine::Application::SetRoot(root.string());
        engine::Debug::SetLogEnabled(getenv("BENCH_LOG") != nullptr);
        // The files under the root have just been deleted; records cached by an earlier Road must
        // go too, or they would outlive them.
        RecordManager::CleanCache();
        nlohmann::ordered_json scheme = {{"UseNewSDKManager", true},
                                         {"LoginScheme", {{{"SDKName", "TouristLoginSDKClass"}, {"SDKContent", ""}}}},
                                         {"PayScheme", nlohmann::ordered_json::array()}};
        // The scheme is stored as a string inside the entry, so it is dumped once here and again
        // with the outer object, which escapes its quotes.
        nlohmann::ordered_json entry = {{"m_type", 0}, {"m_content", scheme.dump()}, {"m_enumType", ""}};
        s_resources["SDKConfig_Android"] = nlohmann::ordered_json{{"SDKInfo", entry}}.dump();
        m_texts.emplace();
        m_texts->GetIsExitResFn = [](const std::string& n) { return s_resources.count(n) > 0; };
        m_texts->LoadTextFn = [](const std::string& n) -> std::optional<std::string> {
            auto it = s_resources.find(n);
            if (it == s_resources.end()) return std::nullopt;
            return it->second;
        };
        Timer::Init();
        engine::Application::platform = engine::RuntimePlatform::Android;
        engine::FakeNativeSdk::Install();
        engine::FakeNativeSdk::ScriptPrePay("WX", true);
        engine::FakeNativeSdk::ScriptReSendPay("WX", true);
        engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "WX");
        SDKManager::Init();
        SdkSetup::Install();
        NetworkManager::Init<JsonNetworkService>();
        NetworkManager::SetServer("127.0.0.1", server.port());
        JsonMessageProcessingController::Init();
        LoginGameController::Init();
        StorePayController::EventAdd();
        RemeedCodeController::Init();
        // Both listeners capture this, so the Road must stay at one address and outlive its
        // subscriptions.
        StorePayController::OnPayCallBack.Add(this, [this](const PayResult& r) { results.push_back(r); });
        RemeedCodeController::OnUserRemeedCode.Add(this, [this](const RemeedCodeUse2Client& r) { redeemed.push_back(r); });
        NetworkManager::Connect();
        // Being connected is not enough: queued state changes must also be delivered before the
        // login is sent.
        Pump([] { return NetworkManager::IsConnect() && NetworkManager::PendingStates().empty(); });
        Frame();
        LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
        Pump([] { return LoginGameController::IsLogin(); });
        // The only goods on sale; id, price and currency match the payment callback that Purchase
        // makes up.
        StorePayController::Init({std::make_shared<LocalizedGoodsInfo>("gem6", GoodsType::NORMAL, 6.0f, "CNY", "Gems")});
    }
    // The network goes first, so that no late message reaches a controller being reset, and the
    // resource provider last, so that it is still there during the other resets.
    ~Road() {
        NetworkManager::Dispose();
        LoginGameController::ResetForTests();
        StorePayController::ResetForTests();
        RemeedCodeController::ResetForTests();
        // The next run starts a fresh SDK layer too.
        SDKManager::ResetForTests();
        ResendMessageManager::ResetForTests();
        PayReSend::ResetForTests();
        PaymentVerificationManager::ResetForTests();
        RealNameManager::ResetForTests();
        Timer::DestroyAllTimer();
        ApplicationManager::s_OnApplicationUpdate.Clear();
        GlobalEvent::ResetForTests();
        engine::FakeNativeSdk::Internal_Reset();
        m_texts.reset();
    }

    // Plays both the player and the native SDK: starts the payment, waits for the native request,
    // answers it and waits for the delivered result. Both lists grow over the iterations, so
    // progress is measured against sizes taken before Pay.
    bool Purchase() {
        const size_t before = results.size();
        const size_t paid = engine::FakeNativeSdk::RequestsOf("Pay", "OnPay").size();
        StorePayController::Pay("gem6");
        if (!Pump([&] { return engine::FakeNativeSdk::RequestsOf("Pay", "OnPay").size() > paid; })) {
            s_failure = "no native payment";
            return false;
        }
        // The order id exists only once the prepay answer has led to a native request, so it is
        // read from the newest one; the callback must name this order.
        const std::string order = engine::FakeNativeSdk::RequestsOf("Pay", "OnPay").back().Get("OrderID");
        nlohmann::ordered_json cb = {{"ModuleName", "Pay"}, {"IsSuccess", "true"}, {"Payment", "WX"},
                                     {"GoodsID", "gem6"},   {"OrderID", order},    {"Currency", "CNY"},
                                     {"GoodsName", "Gems"}, {"Receipt", order},    {"Price", "6"},
                                     {"GoodsType", "NORMAL"}};
        engine::FakeNativeSdk::SendCallback(cb.dump(), 2);
        if (!Pump([&] { return results.size() > before; })) {
            s_failure = "no result";
            return false;
        }
        // Code 5 with error "late" on the third delivered result reads "result 5 late #3".
        if (results.back().code != 0)
            s_failure = "result " + std::to_string(results.back().code) + " " + results.back().error + " #" +
                        std::to_string(results.size());
        return results.back().code == 0;
    }

    // Any answer ends the wait, whatever its code, since the floor measures only the round trip.
    bool Redeem() {
        const size_t before = redeemed.size();
        RemeedCodeController::UseRemeedCode("NOPE");
        return Pump([&] { return redeemed.size() > before; });
    }
};

// Sets the step before Road is built, because the set-up already runs frames. Building it outside
// the loop keeps connecting and logging in out of the timing.
void Run(benchmark::State& state, bool purchase) {
    s_dt = static_cast<float>(state.range(0)) / 1000.0f;
    Road road;
    s_frames = 0;
    long runs = 0;
    for (auto _ : state) {
        if (!(purchase ? road.Purchase() : road.Redeem())) {
            state.SkipWithError(s_failure.c_str());
            break;
        }
        ++runs;
    }
    // Average frames per finished run; the test avoids dividing by zero when the first run fails.
    state.counters["frames"] = runs ? static_cast<double>(s_frames) / static_cast<double>(runs) : 0;
}

void BM_PurchaseGoodsChoiceToDeliveredResult(benchmark::State& state) { Run(state, true); }
void BM_PurchaseFloorOneRequestAnswered(benchmark::State& state) { Run(state, false); }

}  // namespace

// Argument: the frame step in milliseconds (1, and 17 for a 60 fps game).
BENCHMARK(BM_PurchaseGoodsChoiceToDeliveredResult)->Arg(1)->Arg(17)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is used because much of a run is spent sleeping between frames, which CPU time would
// leave out.
BENCHMARK(BM_PurchaseFloorOneRequestAnswered)->Arg(1)->Arg(17)->Unit(benchmark::kMillisecond)->UseRealTime();
