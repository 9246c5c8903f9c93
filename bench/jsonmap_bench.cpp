// JSON mapping of a 1,000-element list of records: JsonUtils and Serializer /
// Deserializer round trips beside a floor of nlohmann-json parsing and dumping
// the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "app/Deserializer.h"
#include "app/JsonUtils.h"
#include "app/Serializer.h"
#include "engine/TypeRegistry.h"

namespace {

enum class BenchRarity { Common = 0, Rare = 1, Epic = 2 };

// Mixes the kinds of value a mapping has to handle: two integer widths, text, both floating types,
// a flag, an enum and a nested list.
struct BenchRecord {
    int32_t m_id = 0;
    int64_t m_stamp = 0;
    std::string m_name;
    double m_score = 0;
    float m_ratio = 0;
    bool m_active = false;
    BenchRarity m_rarity = BenchRarity::Common;
    std::vector<int32_t> m_tags;
};

}  // namespace

// The unnamed namespace is closed around these registrations, so the macros expand at file scope,
// and reopened after them.
MUSEUM_REGISTER_ENUM(BenchRarity, {{"Common", 0}, {"Rare", 1}, {"Epic", 2}});
MUSEUM_REGISTER_TYPE(BenchRecord, void);
// The mapping goes by this list, so a field added to the struct has to be added here as well to be
// part of the measurement.
MUSEUM_REGISTER_FIELDS(BenchRecord, m_id, m_stamp, m_name, m_score, m_ratio, m_active, m_rarity, m_tags);

namespace {

// Derives each value from the index, so every run maps the same data and the timings stay
// comparable.
std::vector<BenchRecord> MakeRecords() {
    std::vector<BenchRecord> out(1000);
    for (int i = 0; i < 1000; ++i) {
        BenchRecord& r = out[size_t(i)];
        r.m_id = 100000 + i;
        // Too large for 32 bits, so the 64-bit path is used: the last record gets 1700007911081.
        r.m_stamp = 1700000000000LL + i * 7919LL;
        // Every third name carries quotation marks, which have to be escaped on writing and
        // unescaped on reading. Record 0 is relic_0 "gold" and record 1 is plain relic_1.
        r.m_name = "relic_" + std::to_string(i) + (i % 3 == 0 ? " \"gold\"" : "");
        // Adding 0.1 gives values that binary can't hold exactly, so the number formatting has
        // real work to do.
        r.m_score = i * 1.25 + 0.1;
        // Eighths are exact in binary, so a float survives the trip unchanged: record 3 gets
        // 0.375.
        r.m_ratio = float(i % 100) / 8.0f;
        r.m_active = i % 2 == 0;
        // The remainder is 0, 1 or 2, so it stays within the registered enum values.
        r.m_rarity = BenchRarity(i % 3);
        // Three small numbers per record, such as 5, 1 and 12 for record 12, so each record also
        // costs a nested array.
        r.m_tags = {i % 7, i % 11, i % 13};
    }
    return out;
}

// Built on the first call and then shared, so the benchmarks map the same records. A benchmark
// must call it before its loop to keep the building out of the time.
const std::vector<BenchRecord>& Records() {
    static const std::vector<BenchRecord> r = MakeRecords();
    return r;
}

void BM_JsonUtilsToJson(benchmark::State& state) {
    const auto& records = Records();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = JsonUtils::ToJson(records);
        // Adds up the text produced, so the rate is in bytes of JSON written and not in the size
        // of the records in memory.
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_JsonUtilsToJson)->Unit(benchmark::kMicrosecond);

void BM_JsonUtilsFromJson(benchmark::State& state) {
    // Made before the loop, so that parsing and mapping are timed without the writing.
    const std::string text = JsonUtils::ToJson(Records());
    for (auto _ : state) {
        // Makes a new vector on each pass, so the time includes allocating the records, their
        // names and their tag lists.
        auto back = JsonUtils::FromJson<std::vector<BenchRecord>>(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(int64_t(text.size() * state.iterations()));
}
BENCHMARK(BM_JsonUtilsFromJson)->Unit(benchmark::kMicrosecond);

// Reports time alone, without a byte rate, as the text passes through twice.
void BM_JsonUtilsRoundTrip(benchmark::State& state) {
    const auto& records = Records();
    for (auto _ : state) {
        std::string text = JsonUtils::ToJson(records);
        auto back = JsonUtils::FromJson<std::vector<BenchRecord>>(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_JsonUtilsRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_SerializerSerialize(benchmark::State& state) {
    const auto& records = Records();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = Serializer::Serialize(records);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_SerializerSerialize)->Unit(benchmark::kMicrosecond);

void BM_DeserializerDeserialize(benchmark::State& state) {
    // Uses Serializer's own text, which need not be the same length as that of JsonUtils. Compare
    // times as well as byte rates between the two.
    const std::string text = Serializer::Serialize(Records());
    // Kept across iterations, so its construction isn't part of the time.
    Deserializer d;
    for (auto _ : state) {
        auto back = d.Deserialize<std::vector<BenchRecord>>(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(int64_t(text.size() * state.iterations()));
}
BENCHMARK(BM_DeserializerDeserialize)->Unit(benchmark::kMicrosecond);

void BM_SerializerRoundTrip(benchmark::State& state) {
    const auto& records = Records();
    Deserializer d;
    for (auto _ : state) {
        std::string text = Serializer::Serialize(records);
        auto back = d.Deserialize<std::vector<BenchRecord>>(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_SerializerRoundTrip)->Unit(benchmark::kMicrosecond);

// The floor: nlohmann-json parsing and dumping the same text, no mapping.
void BM_NlohmannParseDump(benchmark::State& state) {
    // The same text that BM_JsonUtilsFromJson reads, so the difference from the mapping benchmarks
    // is due to the mapping and not the input.
    const std::string text = JsonUtils::ToJson(Records());
    for (auto _ : state) {
        auto j = nlohmann::json::parse(text);
        std::string out = j.dump();
        benchmark::DoNotOptimize(out);
    }
    // Counts the input text once per pass, although it is both parsed and dumped.
    state.SetBytesProcessed(int64_t(text.size() * state.iterations()));
}
BENCHMARK(BM_NlohmannParseDump)->Unit(benchmark::kMicrosecond);

// ordered_json keeps keys in the order they were read, while the plain json type sorts them. This
// gives a second floor with the field order preserved.
void BM_NlohmannOrderedParseDump(benchmark::State& state) {
    const std::string text = JsonUtils::ToJson(Records());
    for (auto _ : state) {
        auto j = nlohmann::ordered_json::parse(text);
        std::string out = j.dump();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(text.size() * state.iterations()));
}
BENCHMARK(BM_NlohmannOrderedParseDump)->Unit(benchmark::kMicrosecond);

}  // namespace
