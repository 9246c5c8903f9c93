/*
 * Drives the engine's scene loop from outside: objects are created in code or loaded from JSON,
 * frames are advanced by hand, and the outcome is read back through lookups and handles. Hook
 * order is observed through one shared list, g_events, to which Probe appends an entry per hook.
 * The SceneTest fixture empties that list before each test, and tests clear it again midway to
 * look at one phase at a time. The load tests also check that a refused scene leaves the current
 * one running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// One list serves every Probe, so entries of different probes stand in the order in which their
// hooks ran.
std::vector<std::string> g_events;

class Probe : public engine::Behaviour {
public:
    // On an active object AddComponent runs Awake and OnEnable before it returns, so a tag set on
    // the returned pointer shows up only from Start on.
    std::string tag = "p";
    int value = 0;
    // A missing "value" key keeps the current number, while a string there makes get<int> throw
    // before anything is recorded. The entry carries the result: {"value": 7} gives "p.values7".
    void LoadEditorValues(const nlohmann::json& v) override {
        if (v.contains("value")) value = v.at("value").get<int>();
        g_events.push_back(tag + ".values" + std::to_string(value));
    }
    void Awake() override { g_events.push_back(tag + ".Awake"); }
    void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
    void OnDisable() override { g_events.push_back(tag + ".OnDisable"); }
    void Start() override { g_events.push_back(tag + ".Start"); }
    void Update() override { g_events.push_back(tag + ".Update"); }
    void LateUpdate() override { g_events.push_back(tag + ".LateUpdate"); }
    void OnGUI() override { g_events.push_back(tag + ".OnGUI"); }
    void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
};
// Registration lets scene JSON ask for the class by the string "Probe".
MUSEUM_REGISTER_TYPE(Probe, engine::Behaviour);

class Thrower : public engine::Behaviour {
public:
    void Update() override { throw std::runtime_error("update failed"); }
};
MUSEUM_REGISTER_TYPE(Thrower, engine::Behaviour);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
};

}  // namespace

TEST_F(SceneTest, LifecycleRunsInEngineOrder) {
    auto* go = engine::GameObject::Create("obj");
    go->AddComponent<Probe>();
    // No frame has run yet, so both hooks must come from AddComponent itself.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_events.clear();
    engine::Engine::RunFrame(0.016f);
    // Start is held back until the first frame and then runs ahead of Update within that same
    // frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate", "p.OnGUI"}));
    g_events.clear();
    engine::GameObject::Destroy(go);
    EXPECT_NE(engine::GameObject::Find("obj"), nullptr);  // deferred to the end of the frame
    engine::Engine::RunFrame(0.016f);
    // An object marked by Destroy still gets one full frame of hooks before OnDisable and
    // OnDestroy. Start is absent because it already ran in the frame before.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnGUI", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(engine::GameObject::Find("obj"), nullptr);
}

TEST_F(SceneTest, HandlesReadAbsentAfterDestroy) {
    auto* go = engine::GameObject::Create("obj");
    auto* probe = go->AddComponent<Probe>();
    engine::Ref<engine::GameObject> goRef(go);
    engine::Ref<Probe> probeRef(probe);
    EXPECT_EQ(probeRef.get(), probe);
    // Takes effect without a frame. From here on the raw pointers go and probe are no longer used;
    // the handles are what may still be asked.
    engine::GameObject::DestroyImmediate(go);
    EXPECT_EQ(goRef.get(), nullptr);
    EXPECT_EQ(probeRef.get(), nullptr);
}

TEST_F(SceneTest, InactiveParentKeepsChildAsleepUntilActivated) {
    auto* parent = engine::GameObject::Create("parent");
    auto* child = engine::GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    // The child is active in itself but sits under an inactive parent, so even Awake has to wait
    // until the parent is switched on.
    child->AddComponent<Probe>();
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_events.clear();
    parent->SetActive(false);
    // Switching the parent off reaches the child's component as OnDisable alone; nothing is
    // destroyed.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable"}));
}

TEST_F(SceneTest, HostLogsAThrowingHookAndGoesOn) {
    testsupport::LogCapture logs;
    engine::GameObject::Create("a")->AddComponent<Thrower>();
    engine::GameObject::Create("b")->AddComponent<Probe>();
    // The exception must be caught inside RunFrame, since one that escaped would fail the test
    // here.
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(logs.Contains("update failed"));
    EXPECT_EQ(logs.Of(engine::LogType::Exception).size(), 1u);
    // The throw in a may end neither the frame nor the turn of b's component.
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "p.Update"), g_events.end());
}

TEST_F(SceneTest, BehaviourAddedDuringUpdateStartsNextFrame) {
    auto* go = engine::GameObject::Create("host");
    struct Spawner : engine::Behaviour {
        // Update runs once per frame, so without this flag the second frame would add a second
        // Probe.
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            // The new probe has already woken as "p" when the tag is assigned, which is why its
            // Start is expected as "late.Start".
            gameObject()->AddComponent<Probe>()->tag = "late";
        }
    };
    go->AddComponent<Spawner>();
    engine::Engine::RunFrame(0.016f);
    // Awake and OnEnable ran at once (with the default tag); Start waits.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p.Start"), 0);
    g_events.clear();
    engine::Engine::RunFrame(0.016f);
    // The list was cleared between the frames, so the first entry of the second frame has to be
    // the delayed Start, ahead of the probe's own Update.
    EXPECT_EQ(g_events.front(), "late.Start");
}

TEST_F(SceneTest, TransformKeepsWorldPositionWhenReparented) {
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b");
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalScale({2, 2, 2});
    b->transform()->SetLocalPosition({4, 2, 0});
    b->transform()->SetParent(a->transform());
    auto p = b->transform()->position();
    EXPECT_NEAR(p.x, 4, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // Keeping the world position means solving for the local one: the parent sits at x = 10 with
    // scale 2, so (4 - 10) / 2 = -3.
    EXPECT_NEAR(b->transform()->localPosition().x, -3, 1e-5);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
    auto* c = engine::GameObject::Create("c");
    c->transform()->SetParent(a->transform(), false);
    // b already holds index 0, so c becomes child 0 only through this call; b is then looked up by
    // name.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(a->transform()->GetChild(0), c->transform());
    EXPECT_EQ(a->transform()->Find("b"), b->transform());
}

TEST_F(SceneTest, SceneLoadAppliesValuesBeforeWakingAndKeepsKeptObjects) {
    auto* kept = engine::GameObject::Create("kept");
    engine::GameObject::DontDestroyOnLoad(kept);
    engine::GameObject::Create("dropped");
    // The leaf is inactive and has no components, so it adds no events; the ones expected below
    // come from root's Probe alone.
    auto scene = nlohmann::json::parse(R"({"name": "Main", "objects": [
        {"name": "root", "components": [{"type": "Probe", "values": {"value": 7}}],
         "children": [{"name": "leaf", "active": false}]}]})");
    engine::SceneManager::LoadScene(scene);
    // Values arrive before Awake, so a component can rely on its loaded settings from its first
    // hook on.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.values7", "p.Awake", "p.OnEnable"}));
    // Both objects were made the same way; only the DontDestroyOnLoad call separates the one that
    // survives from the one that goes.
    EXPECT_NE(engine::GameObject::Find("kept"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("dropped"), nullptr);
    auto* root = engine::GameObject::Find("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<Probe>()->value, 7);
    EXPECT_EQ(engine::GameObject::Find("leaf"), nullptr);  // inactive objects are not found
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Main");
}

TEST_F(SceneTest, MalformedSceneIsRefusedWithReasonAndLeavesNothingBehind) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"([1,2])", "must be a JSON object"},
        {R"({"objects": {}})", "\"objects\" must be an array"},
        {R"({"objects": [{"name": 5}]})", "\"name\" must be a string"},
        {R"({"objects": [{"name": "x", "components": [{"type": "NoSuchThing"}]}]})", "no component class named NoSuchThing"},
        {R"({"objects": [{"name": "x", "components": [{"type": "Probe", "values": {"value": "seven"}}]}]})", "bad values for Probe on x"},
    };
    // The last case makes Probe's get<int> throw nlohmann's own exception, which is not a
    // std::runtime_error. It passes only if the loader converts it into one that names the
    // component and the object.
    for (const auto& c : cases) {
        try {
            engine::SceneManager::LoadScene(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // In the last two cases x itself is well formed and only its component is bad, so a
        // half-built x must not remain.
        EXPECT_EQ(engine::GameObject::Find("x"), nullptr) << c.json;
    }
    try {
        engine::SceneManager::LoadSceneFile("/nonexistent/scene.json");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/scene.json"), std::string::npos);
    }
}

TEST_F(SceneTest, FailedLoadNamesTheFieldAndKeepsTheCurrentScene) {
    engine::SceneManager::LoadScene(nlohmann::json::parse(R"({"name": "Old", "objects": [
        {"name": "old", "components": [{"type": "Probe"}]}]})"));
    g_events.clear();
    // 1e300 and -1e39 are valid JSON numbers but exceed the largest float, about 3.4e38. In the
    // case with y's layer, a good object x comes before the faulty one, so a refusal has to cover
    // objects already read.
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"name": [0]})", "\"name\" of the scene must be a string"},
        {R"({"name": 5, "objects": []})", "\"name\" of the scene must be a string"},
        {R"({"name": "New", "objects": [{"name": "x"}, {"name": "y", "layer": "one"}]})", "\"layer\" of y"},
        {R"({"name": "New", "objects": [{"name": "x", "position": [1e300, 0, 0]}]})", "\"position\""},
        {R"({"name": "New", "objects": [{"name": "x", "scale": [0, -1e39, 0]}]})", "\"scale\""},
        {R"({"name": "New", "objects": [{"name": "x", "children": [{"name": "y", "active": 1}]}]})", "\"active\" of y"},
    };
    for (const auto& c : cases) {
        try {
            engine::SceneManager::LoadScene(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            // Reports a wrong exception type and lets the loop go on to the next case. The
            // runtime_error handler must stand first, as this one would catch it too.
            ADD_FAILURE() << c.json << " threw another kind of error: " << e.what();
        }
        EXPECT_NE(engine::GameObject::Find("old"), nullptr) << c.json;
        EXPECT_EQ(engine::GameObject::Find("x"), nullptr) << c.json;
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Old") << c.json;
    }
    // Finding "old" by name would also succeed for a rebuilt copy; the absence of OnDestroy shows
    // that the original was never torn down.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "p.OnDestroy"), 0);
    // After the refusals a good scene must still replace the old one, including the name x that
    // was refused before.
    engine::SceneManager::LoadScene(nlohmann::json::parse(R"({"name": "New", "objects": [{"name": "x"}]})"));
    EXPECT_EQ(engine::GameObject::Find("old"), nullptr);
    EXPECT_NE(engine::GameObject::Find("x"), nullptr);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "New");
}

TEST_F(SceneTest, ObjectsNestedBeyondTheCapAreRefusedWithoutExhaustingTheStack) {
    // Builds a chain of objects, each the only child of the one before. Two levels give
    // {"objects":[{"name":"x","children":[{"name":"x"}]}]}: every closing step but the last also
    // closes the children array around it.
    auto nested = [](int levels) {
        std::string text = R"({"objects":[)";
        for (int i = 0; i < levels; ++i) text += i ? R"(,"children":[{"name":"x")" : R"({"name":"x")";
        for (int i = 0; i < levels; ++i) text += i + 1 < levels ? "}]" : "}";
        return nlohmann::json::parse(text + "]}");
    };
    // The cap is inclusive: a chain of exactly kMaxDepth levels loads.
    engine::SceneManager::LoadScene(nested(engine::Json::kMaxDepth));
    EXPECT_NE(engine::GameObject::Find("x"), nullptr);
    // Replaces the deep chain, so that finding no x below can only mean that the refused scenes
    // left none.
    engine::SceneManager::LoadScene(nlohmann::json::parse(R"({"objects": [{"name": "before"}]})"));
    for (int levels : {engine::Json::kMaxDepth + 1, 2000}) {
        try {
            engine::SceneManager::LoadScene(nested(levels));
            ADD_FAILURE() << "accepted " << levels << " levels";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("objects nested deeper than 512"), std::string::npos) << e.what();
        }
        EXPECT_EQ(engine::GameObject::Find("x"), nullptr) << levels;
        EXPECT_NE(engine::GameObject::Find("before"), nullptr) << levels;
    }
}

TEST_F(SceneTest, PostedWorkRunsOnTheMainThreadInTheNextFrame) {
    int ran = 0;
    // Joining first guarantees that the work is queued before the count is read, so the 0 below
    // means it waits for a frame and not that the thread was late.
    std::thread([&] { engine::Engine::Post([&] { ++ran; }); }).join();
    EXPECT_EQ(ran, 0);
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(ran, 1);
}

TEST(Time, ScaledTimeFreezesAtScaleZero) {
    engine::Time::timeScale = 0;
    // Three frames of 0.5 s add 1.5 s of unscaled time, while scale 0 adds nothing to the scaled
    // clock. The absolute values need clocks that start from zero.
    engine::Engine::RunFrames(3, 0.5f);
    EXPECT_EQ(engine::Time::time, 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledTime, 1.5f);
    EXPECT_EQ(engine::Time::frameCount, 3);
    engine::Time::timeScale = 2;
    engine::Engine::RunFrame(0.5f);
    // The scale multiplies the step: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(engine::Time::deltaTime, 1.0f);
}
