// The game connection's hot paths, each beside a floor in the same run:
// decoding one server push (unscramble, split, JSON decode into its message,
// emit) beside parsing the same JSON alone; encoding and scrambling one
// request beside copying its bytes; 4,000 queued pushes through the
// per-frame pump beside empty frames, and beside empty frames that each also
// decode one push.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/EventHelper.h"
#include "game/Network.h"
#include "game/NetworkHelper.h"
#include "game/ProtocolRegister.h"
#include "game/Protocols.h"
#include "game/Reader.h"
#include "game/Writer.h"

namespace {

const NetworkHelper::Key c_key = {0x3A, 0x91, 0x07, 0xC4, 0x5E, 0x22, 0xF8, 0x6B,
                                  0x10, 0xAD, 0x73, 0x0E, 0x99, 0x4F, 0xD2, 0x18};
const std::string c_pushJson = R"({"currentGold":1234567890123,"variance":4200})";

// A scrambled "sGoldUpdate" push as the server sends it.
std::vector<std::uint8_t> pushFrame(const std::string& id, const std::string& json) {
    const std::string text = std::string("\x00\x0F", 2) + id + '\x0F' + json;
    std::vector<std::uint8_t> f(text.begin(), text.end());
    NetworkHelper::Scramble(f, c_key);
    return f;
}

struct GoldListener {
    std::int64_t seen = 0;
    void On(GoldUpdateProtocol* m) { seen += m->variance; }
};

void quiet() {
    engine::Debug::SetSink(nullptr);
    engine::Debug::SetLogEnabled(false);
}

void BM_Push_DecodeGoldUpdate(benchmark::State& state) {
    NetworkHelper::SECRET = c_key;
    const auto frame = pushFrame("sGoldUpdate", c_pushJson);
    const ProtocolFactory factory = ProtocolFactoryOf<GoldUpdateProtocol>();
    GoldListener listener;
    EventHelper::On(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
    Reader reader;
    for (auto _ : state) {
        const auto& id = reader.SetBuffer(frame);
        auto message = factory(reader);
        message->Process(*id);
    }
    benchmark::DoNotOptimize(listener.seen);
    EventHelper::Off(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
    NetworkHelper::SECRET = {};
}
BENCHMARK(BM_Push_DecodeGoldUpdate);

void BM_Floor_JsonParseGoldUpdate(benchmark::State& state) {
    for (auto _ : state) {
        auto j = nlohmann::json::parse(c_pushJson);
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_Floor_JsonParseGoldUpdate);

void BM_Request_EncodeExcavate(benchmark::State& state) {
    NetworkHelper::SECRET = c_key;
    Writer writer;
    ExcavateProtocol request;
    request.times = 10;
    for (auto _ : state) {
        request.Encode(writer);
        auto frame = writer.GetBuffer();
        benchmark::DoNotOptimize(frame.data());
    }
    NetworkHelper::SECRET = {};
}
BENCHMARK(BM_Request_EncodeExcavate);

void BM_Floor_CopyRequestBytes(benchmark::State& state) {
    const std::string text = "cExcavate 10";
    for (auto _ : state) {
        std::vector<std::uint8_t> frame(text.size() + 2);
        std::copy(text.begin(), text.end(), frame.begin() + 2);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_Floor_CopyRequestBytes);

// 4,000 pushes queued at once (below the connection's cap on waiting
// frames, past which they are dropped), pumped one message per frame; time
// per frame.
void BM_Pump_4kQueuedPushes(benchmark::State& state) {
    quiet();
    constexpr int kFrames = 4000;
    static_assert(kFrames <= static_cast<int>(Network::c_maxPending));
    const auto frame = pushFrame("sGoldUpdate", c_pushJson);
    std::int64_t frames = 0;
    std::int64_t delivered = -1;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::Reset();
        Network* network = Network::Instance();
        ProtocolRegister::RegistAllProtocols(
            [network](const std::string& id, ProtocolFactory f) { network->AddProtocol(id, std::move(f)); });
        GoldListener listener;
        EventHelper::On(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
        network->Connect("ws://127.0.0.1:9");  // the pump runs while a client object exists
        // Connect puts the frame key back to zeros; set the pushes' key after
        // it, as sending "_login" does.
        NetworkHelper::SECRET = c_key;
        engine::Engine::RunFrame(0.016f);
        for (int i = 0; i < kFrames; ++i) network->OnMessage(frame);
        state.ResumeTiming();
        for (int n = 0; listener.seen < std::int64_t{kFrames} * 4200; ++n) {
            if (n > 4 * kFrames) {
                delivered = listener.seen / 4200;
                break;
            }
            engine::Engine::RunFrame(0.016f);
            ++frames;
        }
        state.PauseTiming();
        EventHelper::Off(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
        engine::Engine::Reset();
        NetworkHelper::SECRET = {};
        state.ResumeTiming();
        if (delivered >= 0) {
            state.SkipWithError(("only " + std::to_string(delivered) + " of the queued pushes arrived").c_str());
            break;
        }
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Pump_4kQueuedPushes)->Unit(benchmark::kMillisecond);

void BM_Floor_PumpEmptyFrames10k(benchmark::State& state) {
    quiet();
    engine::Engine::Reset();
    Network::Instance();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) engine::Engine::RunFrame(0.016f);
        frames += 10000;
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::Engine::Reset();
}
BENCHMARK(BM_Floor_PumpEmptyFrames10k)->Unit(benchmark::kMillisecond);

// Floor of the pump: per frame, an empty frame plus one decode of the push
// (the work a frame of the pump cannot avoid).
void BM_Floor_PumpEmptyFramePlusDecode10k(benchmark::State& state) {
    quiet();
    engine::Engine::Reset();
    Network::Instance();
    NetworkHelper::SECRET = c_key;
    const auto frame = pushFrame("sGoldUpdate", c_pushJson);
    const ProtocolFactory factory = ProtocolFactoryOf<GoldUpdateProtocol>();
    GoldListener listener;
    EventHelper::On(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
    Reader reader;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            engine::Engine::RunFrame(0.016f);
            const auto& id = reader.SetBuffer(frame);
            auto message = factory(reader);
            message->Process(*id);
        }
        frames += 10000;
    }
    benchmark::DoNotOptimize(listener.seen);
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    EventHelper::Off(GameEvents::sGoldUpdate, &listener, &GoldListener::On);
    NetworkHelper::SECRET = {};
    engine::Engine::Reset();
}
BENCHMARK(BM_Floor_PumpEmptyFramePlusDecode10k)->Unit(benchmark::kMillisecond);

}  // namespace
