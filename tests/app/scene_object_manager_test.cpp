/*
 * Exercises SceneObjectManager's object pool, the transform resets of SceneObjectTool and
 * HeapObjectPool, which reuses plain C++ objects. The Pool fixture plays the resource system:
 * loads and give-backs made by the manager land in its lambdas, which keep a balance per template
 * name, while PoolProbe writes its hook calls to g_hooks. The tests compare that balance, the hook
 * order and the sizes of the manager's two pools. Manager, engine and g_hooks are global state, so
 * the fixture clears them before a test starts.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/HeapObjectPool.h"
#include "app/PoolObject.h"
#include "app/SceneObjectManager.h"
#include "app/SceneObjectTool.h"
#include "app/Timer.h"
#include "engine/Engine.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"
#include "support/UpwardFakes.h"

using engine::GameObject;
using SOM = SceneObjectManager;

namespace {

// Global because the probes are created from the type name in a template's JSON, so a test cannot
// hand them a sink of its own.
std::vector<std::string> g_hooks;

class PoolProbe : public PoolObject {
public:
    // The name is read when the hook runs, so an entry also shows what the object was called at
    // that moment.
    void OnFetch() override { g_hooks.push_back(name() + ".OnFetch"); }
    void OnRecycle() override { g_hooks.push_back(name() + ".OnRecycle"); }
    void OnObjectDestroy() override { g_hooks.push_back(name() + ".OnObjectDestroy"); }
};
MUSEUM_REGISTER_TYPE(PoolProbe, PoolObject);

// The JSON calls itself "x", yet the tests expect objects to carry the name given here, so SetName
// is the one that counts.
std::shared_ptr<engine::Template> makeTemplate(const std::string& name) {
    auto t = std::make_shared<engine::Template>();
    t->SetName(name);
    t->Internal_Read(R"({"name": "x", "components": [{"type": "PoolProbe"}], "children": [{"name": "Child"}]})");
    return t;
}

// The resource manager as the pool sees it: templates by name, with counted loads.
class Pool : public ::testing::Test {
protected:
    std::map<std::string, std::shared_ptr<engine::Template>> templates;
    std::map<std::string, int> held;  // loads not yet given back
    std::vector<std::string> marked;
    // Optional so that the fake is built after the resets in SetUp and destroyed before those in
    // TearDown, instead of living as long as the fixture.
    std::optional<testsupport::FakeResourceProvider> m_resources;

    void SetUp() override {
        engine::Engine::Reset();
        SOM::ResetForTests();
        g_hooks.clear();
        templates["Item"] = makeTemplate("Item");
        templates["Other"] = makeTemplate("Other");
        m_resources.emplace();
        // A failed lookup returns before the count goes up, so a missing template owes no
        // give-back.
        m_resources->LoadTemplateFn = [this](const std::string& n) -> std::shared_ptr<engine::Template> {
            auto it = templates.find(n);
            if (it == templates.end()) return nullptr;
            ++held[n];
            return it->second;
        };
        // One call may return several loads, so tests look at the balance and not at the number of
        // calls. Indexing creates an entry even for a name that was never loaded, which is how a
        // give-back under a wrong name shows up.
        m_resources->DestoryAssetsCounterFn = [this](const std::string& n, int times) { held[n] -= times; };
        m_resources->MarkUseAssetsFn = [this](const std::string& n) { marked.push_back(n); };
    }
    void TearDown() override {
        m_resources.reset();
        SOM::ResetForTests();
        engine::Engine::Reset();
    }
    // Uses find, since indexing the manager's own map would add an empty entry and spoil the later
    // checks that the pool is empty.
    size_t parked(const std::string& n) {
        auto& r = SOM::GetRecyclePool();
        auto it = r.find(n);
        return it == r.end() ? 0 : it->second.size();
    }
    size_t live(const std::string& n) {
        auto& c = SOM::GetCreatePool();
        auto it = c.find(n);
        return it == c.end() ? 0 : it->second.size();
    }
};

// Nothing is parked between the two requests, so the second cannot reuse the first object: it
// costs its own load and its own use mark.
TEST_F(Pool, ByPoolTwiceWithoutParkingMakesTwoObjects) {
    GameObject* a = SOM::CreateObjectByPool("Item");
    GameObject* b = SOM::CreateObjectByPool("Item");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Item");
    EXPECT_EQ(live("Item"), 2u);
    EXPECT_EQ(held["Item"], 2);
    EXPECT_EQ(marked, (std::vector<std::string>{"Item", "Item"}));
}

TEST_F(Pool, ParkAndTakeBackTheSameObjectWithItsHooks) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* a = SOM::CreateObjectByPool("Item", parent);
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    // The rename proves that parking goes by the name the object was created under: it is filed
    // under "Item" and gets that name back.
    a->SetName("Item(Clone)");
    SOM::DestroyObjectByPool(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->name(), "Item");
    EXPECT_EQ(a->transform()->parent(), SOM::PoolParent());
    EXPECT_EQ(SOM::PoolParent()->name(), "ObjectPool");
    EXPECT_EQ(parked("Item"), 1u);
    GameObject* again = SOM::CreateObjectByPool("Item", parent);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(parked("Item"), 0u);
    EXPECT_EQ(held["Item"], 1);  // no second load
    // A brand-new object gets OnFetch too, not just a reused one. The middle entry reads "Item",
    // not "Item(Clone)", so the old name is restored before OnRecycle runs.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Item.OnFetch", "Item.OnRecycle", "Item.OnFetch"}));
    GameObject* third = SOM::CreateObjectByPool("Item");
    EXPECT_NE(third, a);  // a parked object is handed out once
}

TEST_F(Pool, ParkingActiveMovesOutOfViewAndRepeatsAreRefused) {
    testsupport::LogCapture log;
    GameObject* a = SOM::CreateObjectByPool("Item");
    // With false the object stays active while parked and is moved far away instead of being
    // switched off.
    SOM::DestroyObjectByPool(a, false);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform()->position(), (engine::Vector3{9000, 9000, 9000}));
    // Parking a parked object only logs. The comparison with a one-element list also shows that
    // the first parking logged no error.
    SOM::DestroyObjectByPool(a);
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"DestroySceneObjectByPool:-> Repeat Destroy SceneObject !Item (GameObject)"}));
    // An object the manager did not create is reported, but it still ends up in the recycle pool
    // under its own name.
    GameObject* stranger = GameObject::Create("Stranger");
    SOM::DestroyObjectByPool(stranger);
    EXPECT_EQ(log.Errors().back(), "创建池不存在SceneObject：Stranger (GameObject) 不能回收！");
    EXPECT_EQ(parked("Stranger"), 1u);
}

// CreateObject goes past the recycle pool even when a matching object is waiting there; only
// CreateObjectByPool takes it back.
TEST_F(Pool, AlwaysNewLeavesParkedObjectsAlone) {
    GameObject* a = SOM::CreateObjectByPool("Item");
    SOM::DestroyObjectByPool(a);
    GameObject* b = SOM::CreateObject("Item");
    EXPECT_NE(a, b);
    EXPECT_EQ(parked("Item"), 1u);
}

TEST_F(Pool, AnObjectDestroyedWhileParkedLeavesTheRecyclePool) {
    GameObject* a = SOM::CreateObjectByPool("Item");
    SOM::DestroyObjectByPool(a);
    GameObject::DestroyImmediate(a);
    // Passes if either call reports nothing. The stronger proof follows: the next request must
    // yield an object that is not destroyed.
    EXPECT_FALSE(SOM::IsExist("Item") && parked("Item") > 0);
    GameObject* b = SOM::CreateObjectByPool("Item");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsDestroyed());
    EXPECT_EQ(parked("Item"), 0u);
}

// Covers both ways out: a is destroyed directly, b and c are parked and then cleaned. Two loads of
// "Item" and one of "Other" must all come back to 0.
TEST_F(Pool, EveryLoadIsGivenBackUnderItsLoadNameOnce) {
    GameObject* a = SOM::CreateObject("Item");
    GameObject* b = SOM::CreateObjectByPool("Item");
    GameObject* c = SOM::CreateObjectByPool("Other");
    a->SetName("Renamed by its owner");
    SOM::DestroyObject(a);
    SOM::DestroyObjectByPool(b);
    SOM::DestroyObjectByPool(c);
    SOM::CleanPool();
    // Gives destruction that is put off until the frame a chance to happen before the balance is
    // read.
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(held["Item"], 0);
    EXPECT_EQ(held["Other"], 0);
    EXPECT_EQ(held.count("Renamed by its owner"), 0u);
    EXPECT_TRUE(SOM::GetRecyclePool().empty());
    EXPECT_TRUE(SOM::GetCreatePool().empty());
    // "Other" was parked after "Item" and also sorts after it, so this fixes the result without
    // telling which of the two orders the clean-up follows.
    EXPECT_EQ(g_hooks.back(), "Other.OnObjectDestroy");
}

TEST_F(Pool, CleanPoolByName) {
    testsupport::LogCapture log;
    GameObject* a = SOM::CreateObjectByPool("Item");
    GameObject* b = SOM::CreateObjectByPool("Other");
    SOM::DestroyObjectByPool(a);
    SOM::DestroyObjectByPool(b);
    // An unknown name must leave the other entries alone.
    SOM::CleanPoolByName("Nothing");
    EXPECT_EQ(parked("Item"), 1u);
    SOM::CleanPoolByName("Item");
    EXPECT_TRUE(log.Contains("CleanPool :Item"));
    EXPECT_EQ(parked("Item"), 0u);
    EXPECT_EQ(parked("Other"), 1u);
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(held["Item"], 0);
    // A parked object keeps its load, so "Other" stays at 1 until its own entry is cleaned.
    EXPECT_EQ(held["Other"], 1);
}

TEST_F(Pool, FailuresAreReported) {
    testsupport::LogCapture log;
    try {
        SOM::CreateObject("Missing");
        // Reached only if nothing was thrown; FAIL then leaves the test at once.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CreateSceneObject error dont find :Missing");
    }
    try {
        SOM::ObjectInstantiate(nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CreateSceneObject error : blueprint  is null");
    }
    // Unlike the two calls above, this failure is reported by a null result and a log entry, not
    // by an exception.
    EXPECT_EQ(SOM::GetNewObject(true, "Item", templates["Item"].get(), nullptr, true), nullptr);
    EXPECT_EQ(log.Errors().back(), "SceneObjectManager 加载失败：Item");
    EXPECT_FALSE(SOM::IsExist(""));
    EXPECT_TRUE(log.Contains("SceneObjectManager objectName is null!"));
}

class ThrowingFetch : public PoolObject {
public:
    void OnFetch() override { throw std::runtime_error("fetch broke"); }
};
MUSEUM_REGISTER_TYPE(ThrowingFetch, PoolObject);

// The manager catches what OnFetch throws, so the caller still receives the object. The template
// is passed directly here, and since its JSON has no name, "Bad" can only come from SetName.
TEST_F(Pool, AFailingFetchIsLoggedAndTheObjectHandedOut) {
    testsupport::LogCapture log;
    auto t = std::make_shared<engine::Template>();
    t->SetName("Bad");
    t->Internal_Read(R"({"components": [{"type": "ThrowingFetch"}]})");
    GameObject* go = SOM::CreateObjectByPool(t.get());
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "Bad");
    EXPECT_EQ(log.Errors().back(), "GetNewObject Error: fetch broke");
}

TEST_F(Pool, TimedParkingSkipsAnObjectDestroyedMeanwhile) {
    Timer::Init();
    GameObject* a = SOM::CreateObjectByPool("Item");
    GameObject* b = SOM::CreateObjectByPool("Item");
    // The float selects the delayed form, whereas a bool in this place decides whether the object
    // is switched off.
    SOM::DestroyObjectByPool(a, 0.5f);
    SOM::DestroyObjectByPool(b, 0.5f);
    GameObject::DestroyImmediate(b);
    // 30 frames of 0.05 add up to 1.5, well past the 0.5 delay, so both parkings have come due.
    // The one for b must notice that its object is gone, which leaves only a in the pool.
    for (int i = 0; i < 30; ++i) {
        engine::Engine::RunFrame(0.05f);
        Timer::Update();
    }
    EXPECT_EQ(parked("Item"), 1u);
    EXPECT_FALSE(a->activeSelf());
}

TEST(SceneObjectTool, ResetsLocallyOrInTheWorld) {
    engine::Engine::Reset();
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* child = GameObject::Create("C");
    child->transform()->SetPosition({3, 4, 5});
    child->transform()->SetLocalScale({2, 2, 2});
    // The local position becomes zero under a parent at x = 10, so the world position is (10, 0,
    // 0); the scale of 2 is dropped as well.
    SceneObjectTool::SetParentAndReset(child, parent);
    EXPECT_EQ(child->transform()->position(), (engine::Vector3{10, 0, 0}));
    EXPECT_EQ(child->transform()->localScale(), engine::Vector3::one());
    // With false the reset is made in world space, so the child lands on the world origin although
    // its parent stays at x = 10.
    SceneObjectTool::ResetTransform(child, false);
    EXPECT_EQ(child->transform()->position(), engine::Vector3::zero());
    engine::Engine::Reset();
}

// The call list is never cleared, so a reused object still carries its earlier history and can be
// told from a new one.
struct Pooled : IHeapObjectInterface {
    std::vector<std::string> calls;
    void OnInit() override { calls.push_back("OnInit"); }
    void OnPop() override { calls.push_back("OnPop"); }
    void OnPush() override { calls.push_back("OnPush"); }
};

TEST(HeapObjectPool, NewObjectsInitThenPopReusedOnlyPop) {
    // The pool is static per type, so it is emptied at both ends to keep objects from leaking into
    // other tests.
    HeapObjectPool<Pooled>::Clear();
    auto a = HeapObjectPool<Pooled>::GetObject();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"OnInit", "OnPop"}));
    HeapObjectPool<Pooled>::PutObject(a);
    EXPECT_EQ(HeapObjectPool<Pooled>::GetCount(), 1);
    auto b = HeapObjectPool<Pooled>::GetObject();
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->calls, (std::vector<std::string>{"OnInit", "OnPop", "OnPush", "OnPop"}));
    auto dict = HeapObjectPool<>::GetSODict();
    (*dict)["k"] = 1;
    // The map goes back with an entry in it; whoever gets one next must find it empty.
    HeapObjectPool<>::PutSODict(dict);
    EXPECT_TRUE(HeapObjectPool<>::GetSODict()->empty());
    HeapObjectPool<Pooled>::Clear();
}

}  // namespace
