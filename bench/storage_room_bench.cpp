// The storage room rebuilt with 1,000 owned relics of six types on a
// ten-row viewport (sort, 250 row maps, the shown rows' cards), beside a
// floor in the same run: std::sort of 1,000 plain records by the same five
// keys plus building the 250 row maps.
//
// Runs on the shipped window templates (the source tree is found from
// MUSEUM_SOURCE_DIR, else upward from the working folder) and a generated
// "gem_info" table of 1,000 relic kinds; the other tables are the shipped ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/UpwardFakes.h"
#include "app/ApplicationStatusManager.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/LanguageManager.h"
#include "app/SceneObjectManager.h"
#include "app/StartupHooks.h"
#include "assets/AssetsSetup.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/RelicStorage.h"
#include "game/screens/ScreensSetup.h"
#include "game/screens/StorageRoomWindow.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UiSetup.h"

namespace {

constexpr int kRelics = 1000;

// The environment variable wins and is not checked against the disk. Otherwise each folder from
// the working one upward is tried: from /a/build, first /a/build/res, then /a/res. The root folder
// is its own parent, so without the break the loop would never end there.
std::string SourceRes() {
    if (const char* dir = std::getenv("MUSEUM_SOURCE_DIR")) return std::string(dir) + "/res";
    for (auto p = std::filesystem::current_path(); !p.empty(); p = p.parent_path()) {
        if (std::filesystem::exists(p / "res/UI/StorageRoomWindow.template")) return (p / "res").string();
        if (p == p.parent_path()) break;
    }
    return "res";
}

// Gives nullopt only when the file can't be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// id = rarity * 1000 + type * 100 + n: rarities 2..5, types 1..6, n 0..99.
std::vector<int> RelicIds() {
    std::vector<int> ids;
    // Each n adds 4 * 6 = 24 ids, so n = 0..40 gives 984 and n = 41 the last 16, ending at 4441.
    // The inner size check cuts that last round short; without it there would be 1,008. Ids stay
    // unique as long as n is below 100.
    for (int n = 0; static_cast<int>(ids.size()) < kRelics; ++n)
        for (int rare = 2; rare <= 5; ++rare)
            for (int type = 1; type <= 6; ++type)
                if (static_cast<int>(ids.size()) < kRelics) ids.push_back(rare * 1000 + type * 100 + n);
    return ids;
}

// Three header lines, then one row for each id of RelicIds, the list Room fills the store from, so
// every stored relic has its row here.
std::string GemInfo() {
    std::string text = "文物\nint,string\nid,name,age,mask,size,belonging,source,des\n";
    for (int id : RelicIds()) text += std::to_string(id) + ",文物" + std::to_string(id) + ",宋,m,小,本馆,传世,述\n";
    return text;
}

// Room calls this before it builds and again when it is destroyed, so it has to work both on a
// fresh process and on an open window.
void Clean() {
    UIManager::ResetForTests();
    UISystemEvent::ResetForTests();
    InputManager::ResetForTests();
    SceneObjectManager::ResetForTests();
    LanguageManager::ResetForTests();
    IInputProxyBase::SetActive(true);
    ResourceManager::ResetForTests();
    ResourcesConfigManager::ClearConfig();
    RegisterUpward<IResourceProvider>(nullptr);
    StartupHooks::Clear();
    MemoryReleaseHooks::Clear();
    DataManager::ResetForTests();
    RecordManager::CleanCache();
    ApplicationStatusManager::ResetForTests();
    GlobalEvent::ResetForTests();
    EventHelper::m_EventMap.clear();
    engine::Engine::Reset();
}

// The storage room open on 1,000 owned relics; the UI state is put back by
// the returned guard's destructor.
struct Room {
    Room() {
        engine::Debug::SetLogEnabled(false);
        engine::Debug::SetSink(nullptr);
        // Read before the assignments below overwrite them; the destructor puts both back.
        m_resources = engine::Application::builtinResourcesPath;
        m_playing = engine::Application::isPlaying;
        Clean();
        const std::string res = SourceRes();
        const std::string gemInfo = GemInfo();
        engine::Application::builtinResourcesPath = res;
        engine::Application::isPlaying = true;
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
        AssetsSetup::Install();
        UiSetup::Install();
        ScreensSetup::Install();
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        m_texts.emplace();
        // Captures copies, since res and gemInfo are locals of the constructor while the function
        // lives on in m_texts. Only "gem_info" is generated; any other name is read from the
        // source tree, and a file that can't be opened gives nullopt.
        m_texts->LoadTextFn = [res, gemInfo](const std::string& name) -> std::optional<std::string> {
            if (name == "gem_info") return gemInfo;
            return ReadFile(res + "/Tables/" + name + ".csv");
        };
        UIManager::Init();
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        model->AddComponent<ConfigHelper>();
        store = model->AddComponent<RelicStorage>();
        engine::Engine::RunFrame(1.0f / 60);
        int i = 0;
        for (int id : RelicIds()) {
            RelicData r;
            r.cfgId = id;
            // Stars cycle through 1..5 and amounts through all of 0..19 (0, 7, 14, 1, ...), which
            // mixes relics that can and can't be promoted. The floor repeats both formulas and
            // must be changed with them.
            r.star = 1 + i % 5;
            r.amount = (i * 7) % 20;
            r.Init();
            store->m_RelicMap.Set(id, r);
            ++i;
        }
        // Opened only after the store is full, so the first build already sees all the relics. The
        // cast is unchecked; a null result stays null and is tested by the benchmark.
        window = static_cast<StorageRoomWindow*>(UIManager::OpenUIWindow("StorageRoomWindow"));
    }
    // The body runs before the members are destroyed, so Clean still finds m_texts alive.
    ~Room() {
        Clean();
        engine::Application::builtinResourcesPath = m_resources;
        engine::Application::isPlaying = m_playing;
    }
    // Plain pointers that Room never deletes; use them only while the Room lives.
    RelicStorage* store = nullptr;
    StorageRoomWindow* window = nullptr;

private:
    std::string m_resources;
    bool m_playing = false;
    // Optional so that it can be constructed midway through the constructor, after Clean and the
    // Install calls, rather than before the body starts.
    std::optional<testsupport::FakeResourceProvider> m_texts;
};

void BM_StorageRoom_Rebuild1000Relics(benchmark::State& state) {
    Room room;
    // Four relics share a row, so 1,000 make 250. The null test comes first to guard the size
    // read, and a failed opening is reported as an error instead of timing an empty room.
    if (!room.window || room.window->m_ViewerData.size() != kRelics / 4) {
        state.SkipWithError("the storage room did not open with 250 rows");
        return;
    }
    // The room is built once, before timing starts at this loop; every iteration rebuilds from the
    // same unchanged store.
    for (auto _ : state) {
        room.window->OnResetData();
        benchmark::DoNotOptimize(room.window->m_StorageRoom->m_items.size());
    }
    // Rows counts all the data rows, shown_rows just the items the list holds at the end.
    state.counters["rows"] = static_cast<double>(room.window->m_ViewerData.size());
    state.counters["shown_rows"] = static_cast<double>(room.window->m_StorageRoom->m_items.size());
}
BENCHMARK(BM_StorageRoom_Rebuild1000Relics)->Unit(benchmark::kMicrosecond);

// Floor: the same five-key order on plain records, then the 250 row maps.
struct Plain {
    bool promotable;
    int rare, star, amount, id;
};

// Uses the ids, stars and amounts that Room stores, worked out before the timed loop, so both
// benchmarks order the same data.
void BM_StorageRoom_Floor_SortAndRowMaps(benchmark::State& state) {
    std::vector<Plain> records;
    int i = 0;
    for (int id : RelicIds()) {
        const int star = 1 + i % 5, amount = (i * 7) % 20;
        const int cost = star >= 5 ? 0 : std::map<int, int>{{1, 2}, {2, 4}, {3, 8}, {4, 16}}[star];
        // The second relic (i = 1, id 2200) has star 2, amount 7 and cost 4, so it is promotable;
        // the first has amount 0 against cost 2 and is not. Star 5 needs its own test, because its
        // cost of 0 would always be met. Dividing the id by 1000 gives back the rarity.
        records.push_back({amount >= cost && star < 5, id / 1000, star, amount, id});
        ++i;
    }
    static const std::string names[4] = {"Relic0", "Relic1", "Relic2", "Relic3"};
    for (auto _ : state) {
        // A fresh copy each time, or every iteration after the first would sort records already in
        // order. The copy is part of the measured time.
        std::vector<Plain> sorted = records;
        std::sort(sorted.begin(), sorted.end(), [](const Plain& a, const Plain& b) {
            // Negated keys sort downward: promotable first, then higher rarity, star and amount,
            // and last the lower id. Ids are unique, so no two records tie and the unstable sort
            // still gives one fixed order.
            return std::tuple(!a.promotable, -a.rare, -a.star, -a.amount, a.id) <
                   std::tuple(!b.promotable, -b.rare, -b.star, -b.amount, b.id);
        });
        std::vector<std::map<std::string, std::any>> rows;
        rows.reserve(sorted.size() / 4);
        std::map<std::string, std::any> row;
        for (size_t c = 0; c < sorted.size(); ++c) {
            row.emplace(names[c % 4], sorted[c]);
            // A row closes after every fourth record, and after the last one so that a shorter
            // final row would not be lost. The clear is needed because a moved-from map is valid
            // but its content is unspecified; the comma keeps both calls under the if.
            if (c + 1 == sorted.size() || (c + 1) % 4 == 0) rows.push_back(std::move(row)), row.clear();
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_StorageRoom_Floor_SortAndRowMaps)->Unit(benchmark::kMicrosecond);

}  // namespace
