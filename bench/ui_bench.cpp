// UI framework hot paths, each beside a floor measured in the same run:
//   - opening and closing a cached window of 50 elements, against toggling
//     the same tree's active flags;
//   - one display pass of a recycling list scrolled by one row at 100,
//     10,000 and 1,000,000 rows (the cost follows the visible rows), against
//     a plain loop placing the same visible cells;
//   - one click through the input bus to its handler, against a direct
//     std::function call;
//   - 100,000 cached localised-key lookups, against a plain hash map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/UpwardFakes.h"
#include "app/ApplicationManager.h"
#include "app/LanguageManager.h"
#include "assets/AssetsSetup.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesManifestGenerator.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "ui/InputManager.h"
#include "ui/InputUIEventProxy.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

namespace {

using nlohmann::json;

// Gives one component entry of a template. Only size and anchored position are written, so anchors
// and pivot stay at whatever the component starts with.
json Rt(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"values", {{"m_sizeDelta", {w, h}}, {"m_anchoredPosition", {x, y}}}}};
}
// Anchors from 0,0 to 1,1 with a zero size delta make the element fill its parent, whatever size
// the parent has.
json Stretch() {
    return {{"type", "RectTransform"},
            {"values", {{"m_anchorMin", {0, 0}}, {"m_anchorMax", {1, 1}}, {"m_sizeDelta", {0, 0}}}}};
}

// A private resource folder with the UI root, a window of 50 elements, a list
// window and its cell; the UI started on it.
void StartUi() {
    // Benchmarks call this at their start, and the library may enter a benchmark function several
    // times while it settles the iteration count. The flag keeps the folder and the UI to one
    // set-up per process.
    static bool started = false;
    if (started) return;
    started = true;
    engine::Debug::SetLogEnabled(false);
    engine::Debug::SetSink(nullptr);
    const std::string root = (std::filesystem::temp_directory_path() / "museum-ui-bench").string();
    // The folder has a fixed name, so what an earlier run left there is removed before new
    // templates are written.
    std::filesystem::remove_all(root);
    engine::Application::SetRoot(root);
    const std::string res = root + "/res";
    std::filesystem::create_directories(res + "/UI");
    // The UI root as shipped: one canvas with the six layers.
    json layers = json::array();
    // These names are the last parts of the Canvas/... paths in the UICameraList below; a layer
    // renamed here must be renamed there too.
    for (const char* l : {"GameUI", "Fixed", "Normal", "TopBar", "Upper", "PopUp"})
        layers.push_back({{"name", l}, {"components", {Stretch()}}, {"children", json::array()}});
    // In these brace lists, a list made up of pairs that each begin with a string becomes a JSON
    // object, and other lists become arrays. A component list therefore needs one more pair of
    // braces than a single component: the outermost makes the array, the next the object, the
    // innermost the key and value.
    json uiRoot = {
        {"name", "UIManager"},
        {"components",
         {{{"type", "UILayerManager"},
           {"values",
            {{"UICameraList",
              {{{"m_key", "UICamera"}, {"m_root", "Canvas"}, {"m_camera", "UICamera"},
                {"m_GameUILayerParent", "Canvas/GameUI"}, {"m_FixedLayerParent", "Canvas/Fixed"},
                {"m_NormalLayerParent", "Canvas/Normal"}, {"m_TopbarLayerParent", "Canvas/TopBar"},
                {"m_UpperParent", "Canvas/Upper"}, {"m_PopUpLayerParent", "Canvas/PopUp"}}}}}}},
          {{"type", "UIStackManager"}},
          {{"type", "UIAnimManager"}}}},
        {"children",
         {{{"name", "UICamera"}, {"components", {{{"type", "Camera"}}}}, {"children", json::array()}},
          {{"name", "Canvas"},
           {"components",
            {{{"type", "RectTransform"}},
             {{"type", "Canvas"}},
             {{"type", "CanvasScaler"},
              {"values", {{"m_uiScaleMode", "ScaleWithScreenSize"}, {"m_referenceResolution", {1080, 1920}}}}},
             {{"type", "GraphicRaycaster"}}}},
           {"children", layers}}}}};
    engine::WriteFileAtomic(res + "/UI/UIManager.template", uiRoot.dump());
    json children = json::array();
    // The elements are 100 by 10 and lie 10 apart, from y = 0 for E0 to y = 490 for E49.
    for (int i = 0; i < 50; ++i)
        children.push_back({{"name", "E" + std::to_string(i)},
                            {"components", {Rt(0, float(i * 10), 100, 10), {{"type", "Image"}}}},
                            {"children", json::array()}});
    json big = {{"name", "BigWindow"},
                {"components", {Stretch(), {{"type", "UIWindowBase"}, {"values", {{"m_UIType", "Normal"}}}}}},
                {"children", children}};
    engine::WriteFileAtomic(res + "/BigWindow.template", big.dump());
    // The list is 1000 high and a cell (below) is 100 high, so ten rows fill the view. The
    // benchmarks fetch the list by the name List, which m_objectList and the child object must
    // both carry.
    json list = {{"name", "ListWindow"},
                 {"components",
                  {Stretch(), {{"type", "UIWindowBase"}, {"values", {{"m_UIType", "Normal"}, {"m_objectList", {"List"}}}}}}},
                 {"children",
                  {{{"name", "List"},
                    {"components",
                     {Rt(0, 0, 1080, 1000),
                      {{"type", "ReusingScrollRect"},
                       {"values",
                        {{"m_content", "Content"}, {"m_horizontal", false}, {"m_vertical", true},
                         {"m_movementType", "Unrestricted"}}}}}},
                    {"children", {{{"name", "Content"}, {"components", {{{"type", "RectTransform"}}}}, {"children", json::array()}}}}}}}};
    engine::WriteFileAtomic(res + "/ListWindow.template", list.dump());
    // The height of 100 is also the scroll step in the list benchmarks, which write it as 100.0f;
    // change them together, or a step is no longer one row.
    json cell = {{"name", "Cell"},
                 {"components", {Rt(0, 0, 1080, 100), {{"type", "Image"}}, {{"type", "ReusingScrollItemBase"}}}},
                 {"children", json::array()}};
    engine::WriteFileAtomic(res + "/Cell.template", cell.dump());
    // Runs once the last template is in the folder and before the resource manager starts on it.
    ResourcesManifestGenerator::Write(res);
    engine::Application::builtinResourcesPath = res;
    engine::Application::isPlaying = true;
    // The screen has the size of the canvas's reference resolution, 1080 by 1920.
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    AssetsSetup::Install();
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    UIManager::Init();
}

// Runs a frame every 64 iterations, outside the timing, so finished
// routines leave the scheduler as they do in the game.
void FrameNow(benchmark::State& state, long i) {
    // Callers pass ++i, so the count starts at 1 and the first frame falls on iteration 64, the
    // next on 128. Pausing and resuming the timer costs time itself, which is one more reason not
    // to do it on each iteration.
    if (i % 64 != 0) return;
    state.PauseTiming();
    engine::Engine::RunFrame(0.016f);
    state.ResumeTiming();
}

// ---- a cached window of 50 elements

void BM_UI_OpenCloseCachedWindow50(benchmark::State& state) {
    StartUi();
    UIManager::CloseUIWindow(UIManager::OpenUIWindow("BigWindow"), false);  // created and cached
    long i = 0;
    for (auto _ : state) {
        UIWindowBase* w = UIManager::OpenUIWindow("BigWindow");
        UIManager::CloseUIWindow(w, false);
        FrameNow(state, ++i);
    }
}
BENCHMARK(BM_UI_OpenCloseCachedWindow50);

void BM_Floor_ToggleActive50(benchmark::State& state) {
    StartUi();
    // When the open and close benchmark ran first, its hidden window is used again. With a
    // benchmark filter this one may run alone, and then it creates the window itself.
    UIWindowBase* w = UIManager::GetHideUI("BigWindow");
    if (!w) w = UIManager::CreateUIWindow("BigWindow");
    engine::GameObject* go = w->gameObject();
    long i = 0;
    // One frame before the loop lets work left over from creating the window run outside the
    // timing.
    engine::Engine::RunFrame(0.016f);
    for (auto _ : state) {
        // One iteration switches the tree on and off once, matching one open and one close in the
        // benchmark above, and leaves it inactive for the next.
        go->SetActive(true);
        go->SetActive(false);
        FrameNow(state, ++i);
    }
}
BENCHMARK(BM_Floor_ToggleActive50);

// ---- one display pass of a list scrolled by one row

void BM_UI_ListScrollOneRow(benchmark::State& state) {
    StartUi();
    const int rows = static_cast<int>(state.range(0));
    UIWindowBase* w = UIManager::OpenUIWindow("ListWindow");
    ReusingScrollRect* list = w->GetReusingScrollRect("List");
    // The window can come back from an earlier run with another row count, so the list is cleared
    // and set up afresh before it gets its data.
    list->Dispose();
    list->Init(w->UIEventKey(), 0);
    list->SetItem("Cell");
    // The rows are default-made: only their number matters here.
    list->SetData(std::vector<ReusingRow>(static_cast<size_t>(rows)));
    // Starts halfway down, so that there are rows on both sides of the view. For 1,000,000 rows
    // this is 50,000,000, where neighbouring floats lie 4 apart; that value and 50,000,100 are
    // both multiples of 4, so the step of one row is still exact.
    const float middle = 100.0f * static_cast<float>(rows / 2);
    bool down = false;
    list->SetPos({0, middle});
    long i = 0;
    engine::Engine::RunFrame(0.016f);
    for (auto _ : state) {
        // Goes back and forth between the middle and one row further on. Each iteration thus moves
        // by exactly one row, and the position never drifts towards an end of the list however
        // many iterations run.
        down = !down;
        list->SetPos({0, middle + (down ? 100.0f : 0.0f)});
        FrameNow(state, ++i);
    }
    // Reports how many cells the list holds, to be compared across the three row counts.
    state.counters["cells"] = static_cast<double>(list->m_items.size());
    UIManager::CloseUIWindow(w, false);
}
BENCHMARK(BM_UI_ListScrollOneRow)->Arg(100)->Arg(10000)->Arg(1000000);

void BM_Floor_PlaceVisibleCells(benchmark::State& state) {
    StartUi();
    UIWindowBase* w = UIManager::OpenUIWindow("ListWindow");
    ReusingScrollRect* list = w->GetReusingScrollRect("List");
    list->Dispose();
    list->SetItem("Cell");
    // A hundred rows are ten times the height of the view, so the list has enough data to fill it.
    list->SetData(std::vector<ReusingRow>(100));
    std::vector<engine::RectTransform*> cells;
    // The transforms are gathered once, so the timed loop does no lookups or casts. The pointers
    // hold only as long as the list keeps these items, so the loop must not give it new data.
    for (auto& r : list->m_items) cells.push_back(dynamic_cast<engine::RectTransform*>(r->transform()));
    bool down = false;
    for (auto _ : state) {
        down = !down;
        list->content()->SetAnchoredPosition({0, down ? 100.0f : 0.0f});
        // Content and cells shift by opposite amounts. With down set, the content moves to 100 and
        // cell 3 from -300 to -400, so each cell keeps its place in the view, as after recycling
        // by one row.
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i]->SetAnchoredPosition({0, -100.0f * static_cast<float>(i + (down ? 1 : 0))});
    }
    UIManager::CloseUIWindow(w, false);
}
BENCHMARK(BM_Floor_PlaceVisibleCells);

// ---- one click through the input bus

void BM_Input_ClickThroughBus(benchmark::State& state) {
    StartUi();
    long n = 0;
    // The listener is registered under the pair W@0 and Ok, and the dispatch below must use the
    // same pair to reach it. The handler refers to the local n, so the bus is reset before this
    // function returns.
    InputManager::AddListener<InputUIOnClickEvent>(
        InputUIOnClickEvent::GetEventKey("W@0", "Ok"),
        InputEventHandle<InputUIOnClickEvent>::Bind(&n, [&](InputUIOnClickEvent&) { benchmark::DoNotOptimize(++n); }));
    for (auto _ : state) InputUIEventProxy::DispatchOnClickEvent("W@0", "Ok", "");
    InputManager::ResetForTests();
}
BENCHMARK(BM_Input_ClickThroughBus);

void BM_Floor_DirectFunctionCall(benchmark::State& state) {
    long n = 0;
    std::function<void(int)> fn = [&](int) { benchmark::DoNotOptimize(++n); };
    // Hides the stored target from the optimiser, which could otherwise inline the call and leave
    // nothing to measure.
    benchmark::DoNotOptimize(fn);
    for (auto _ : state) fn(1);
}
BENCHMARK(BM_Floor_DirectFunctionCall);

// ---- 100,000 cached localised-key lookups

constexpr int kKeys = 1000;
// A whole multiple of kKeys, so each pass asks for each key exactly 100 times.
constexpr int kLookups = 100000;

std::vector<std::string> LanguageKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("Bench/Module/K" + std::to_string(i));
    return keys;
}

void BM_Language_CachedLookups100k(benchmark::State& state) {
    // This benchmark does not start the UI, so it sets the log and play flags it needs itself.
    engine::Debug::SetLogEnabled(false);
    engine::Application::isPlaying = true;
    LanguageManager::ResetForTests();
    std::string table = "key\tvalue\n";
    // Rows carry only the last part of a key: Bench/Module/K7 from LanguageKeys has its text in
    // row K7.
    for (int i = 0; i < kKeys; ++i) table += "K" + std::to_string(i) + "\ttext " + std::to_string(i) + "\n";
    testsupport::FakeResourceProvider texts;
    texts.GetIsExitResFn = [](const std::string&) { return true; };
    // Serves the configuration under its one name and the same table under any other. The table is
    // captured by reference and must outlive the lookups.
    texts.LoadTextFn = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "LanguageConfig")
            return std::string(R"({"defaultLanguage":"ChineseSimplified","gameExistLanguages":["ChineseSimplified"]})");
        return table;
    };
    // As in the game, the application object exists (its developer switch is read per lookup).
    engine::GameObject* appGo = engine::GameObject::Create("Application");
    appGo->SetActive(false);
    ApplicationManager::SetInstance(appGo->AddComponent<ApplicationManager>());
    const auto keys = LanguageKeys();
    for (const auto& k : keys) LanguageManager::GetContentByKey(k);  // loads and caches the module
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(LanguageManager::GetContentByKey(keys[i % kKeys]));
    // Counts single lookups as items, so the reported rate compares directly with the hash map's.
    state.SetItemsProcessed(state.iterations() * kLookups);
    LanguageManager::ResetForTests();
    // The instance pointer is cleared before its object is destroyed, so it never points at a dead
    // component.
    ApplicationManager::SetInstance(nullptr);
    engine::GameObject::DestroyImmediate(appGo);
}
BENCHMARK(BM_Language_CachedLookups100k);

void BM_Floor_HashMapLookups100k(benchmark::State& state) {
    std::unordered_map<std::string, std::string> map;
    const auto keys = LanguageKeys();
    // Same keys and same texts as in the language benchmark, so hashing and copying work on equal
    // strings.
    for (int i = 0; i < kKeys; ++i) map[keys[i]] = "text " + std::to_string(i);
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) {
            // The result of find is used without a check because the loop above has stored each
            // key that is asked for.
            std::string copy = map.find(keys[i % kKeys])->second;  // the service hands out a copy too
            benchmark::DoNotOptimize(copy);
        }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_Floor_HashMapLookups100k);

}  // namespace
