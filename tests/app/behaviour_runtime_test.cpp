/*
 * Checks three layers: components that create themselves on first use, a runtime object that
 * relays engine notifications to callbacks, and a manager that walks a list of components from
 * those relays. A frame passes down that chain, from the engine to the runtime, to the manager and
 * on to the listed components in level order. Static counters and a global call list record what
 * ran, and the fixtures reset them in SetUp. Play mode is static engine state that the fixture
 * also sets, since it decides whether an existing object may be reused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/BehaviourExtend.h"
#include "app/BehaviourManager.h"
#include "app/BehaviourRuntime.h"
#include "app/BehaviourSingleton.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// Counts its own hooks. The counts are static, so they outlast a destroyed instance and can show
// that another one was made.
class CountingSingleton : public BehaviourSingleton<CountingSingleton> {
public:
    static inline int inits = 0, awakes = 0, starts = 0;
    void Init() override { ++inits; }
    void OnAwake() override { ++awakes; }
    void OnStart() override { ++starts; }
};
// Needed by the scene description below, which names the component by its type string.
MUSEUM_REGISTER_TYPE(CountingSingleton, engine::Behaviour);

// Adds up the true comparisons, so a result above 1 reveals a duplicate object.
int objectsNamed(const std::string& name) {
    int n = 0;
    for (engine::GameObject* go : engine::GameObject::All()) n += go->name() == name;
    return n;
}

class Singletons : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        engine::Application::isPlaying = true;
        CountingSingleton::inits = CountingSingleton::awakes = CountingSingleton::starts = 0;
    }
};

TEST_F(Singletons, FirstInstanceCreatesOneNamedObjectAndInitsOnce) {
    CountingSingleton* s = CountingSingleton::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->name(), "[CountingSingleton]");
    EXPECT_EQ(CountingSingleton::Instance(), s);
    EXPECT_EQ(CountingSingleton::Instance(), s);
    EXPECT_EQ(objectsNamed("[CountingSingleton]"), 1);
    EXPECT_EQ(CountingSingleton::inits, 1);
    EXPECT_EQ(CountingSingleton::awakes, 1);
    // OnAwake has run by the time Instance returns, but OnStart waits for the first frame.
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(CountingSingleton::starts, 1);
}

TEST_F(Singletons, ComponentHeldByASceneIsRecordedAndRenamedWithoutInit) {
    // Here the component arrives with a scene object. On waking it records itself as the instance
    // and renames its holder, while Init is left to instances created through Instance.
    engine::GameObject* go = engine::GameObject::CreateFromDescription(
        {{"name", "Holder"}, {"components", {{{"type", "CountingSingleton"}}}}});
    EXPECT_EQ(go->name(), "[CountingSingleton]");
    EXPECT_EQ(CountingSingleton::Instance(), go->GetComponent<CountingSingleton>());
    EXPECT_EQ(CountingSingleton::inits, 0);
    EXPECT_EQ(objectsNamed("[CountingSingleton]"), 1);
}

TEST_F(Singletons, SecondComponentNeitherReplacesNorForgetsTheFirst) {
    CountingSingleton* first = CountingSingleton::Instance();
    engine::GameObject* other = engine::GameObject::Create("Other");
    // The first component is already recorded, so the second leaves the name of its object alone,
    // and destroying the second must not clear the record.
    other->AddComponent<CountingSingleton>();
    EXPECT_EQ(other->name(), "Other");
    engine::GameObject::DestroyImmediate(other);
    EXPECT_EQ(CountingSingleton::Instance(), first);
}

TEST_F(Singletons, DestroyedSingletonIsCreatedAgainWithInit) {
    CountingSingleton* first = CountingSingleton::Instance();
    first->DestroyThis();
    engine::Engine::RunFrame(0.016f);  // destroys at the end of the frame
    CountingSingleton* second = CountingSingleton::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(objectsNamed("[CountingSingleton]"), 1);
    // Two inits prove that a new instance was made. Comparing addresses would not, since a new
    // object may land where the old one was.
    EXPECT_EQ(CountingSingleton::inits, 2);
}

TEST_F(Singletons, EditModeReusesAnObjectOfTheSingletonsName) {
    engine::Application::isPlaying = false;
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    // The object has the right name but no component yet. Instance adds one to it and still runs
    // Init.
    engine::GameObject* existing = engine::GameObject::Create("[CountingSingleton]");
    CountingSingleton* s = CountingSingleton::Instance();
    EXPECT_EQ(s->gameObject(), existing);
    EXPECT_EQ(objectsNamed("[CountingSingleton]"), 1);
    EXPECT_EQ(CountingSingleton::inits, 1);
}

// isPlaying stays true from the fixture, so the name match is ignored and a second object appears.
TEST_F(Singletons, DuringPlayAnObjectOfTheSameNameIsNotReused) {
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    engine::GameObject::Create("[CountingSingleton]");
    CountingSingleton::Instance();
    EXPECT_EQ(objectsNamed("[CountingSingleton]"), 2);
}

// ---- runtime

TEST_F(Singletons, RuntimeRelaysEveryNotificationAndSurvivesSceneLoads) {
    BehaviourRuntime* rt = BehaviourRuntime::Instance();
    EXPECT_EQ(rt->gameObject()->name(), "[BehaviourRuntime]");
    std::vector<std::string> calls;
    float expend = -1;
    rt->OnUpdate.Add(&calls, [&] { calls.push_back("update"); });
    rt->OnUpdateExpend.Add(&calls, [&](float dt) {
        calls.push_back("expend");
        expend = dt;
    });
    rt->OnFixedUpdate.Add(&calls, [&] { calls.push_back("fixed"); });
    rt->OnLateUpdate.Add(&calls, [&] { calls.push_back("late"); });
    rt->OnGUIUpdate.Add(&calls, [&] { calls.push_back("gui"); });
    rt->OnDrawGizmosUpdate.Add(&calls, [&] { calls.push_back("gizmos"); });
    rt->OnApplicationExit.Add(&calls, [&] { calls.push_back("exit"); });

    // Loading a scene before the frame shows that the runtime object and its callbacks outlive the
    // change.
    engine::SceneManager::LoadScene({{"name", "Next"}});
    // Half speed turns the frame of 0.04 into 0.02, the value that OnUpdateExpend must receive.
    engine::Time::timeScale = 0.5f;
    engine::Engine::RunFrame(0.04f);
    // Called by hand, because the frame above does not send this notification.
    rt->OnDrawGizmos();
    engine::Engine::SendQuit();
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed", "update", "expend", "late", "gui", "gizmos", "exit"}));
    EXPECT_FLOAT_EQ(expend, 0.02f);
    EXPECT_EQ(BehaviourRuntime::Instance(), rt);
}

TEST_F(Singletons, ThrowingRelayedCallbackSkipsTheRestOfThatCall) {
    BehaviourRuntime* rt = BehaviourRuntime::Instance();
    int after = 0;
    rt->OnUpdate.Add(&after, [] { throw std::runtime_error("relay broke"); });
    rt->OnUpdate.Add(&after, [&] { ++after; }, 1);
    // This counter stays at 0 too: OnUpdateExpend is relayed after OnUpdate in the same engine
    // call, so the throw ends both.
    rt->OnUpdateExpend.Add(&after, [&](float) { ++after; });
    testsupport::LogCapture log;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(after, 0);
    // The exception ends up in the log and does not leave RunFrame.
    EXPECT_TRUE(log.Contains("relay broke"));
}

// Counts through a pointer, so the counter must outlive the routine. Starting it runs the first
// step at once, and the next frame runs the second.
engine::Routine waitOneFrame(int* steps) {
    ++*steps;
    co_await engine::NextFrame{};
    ++*steps;
}

TEST_F(Singletons, RoutinesStartedOnTheRuntimeRunFrameByFrame) {
    int steps = 0;
    engine::Coroutine c = BehaviourRuntime::Instance()->StartCoroutine(waitOneFrame(&steps));
    EXPECT_EQ(steps, 1);
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(c.IsDone());
}

// ---- managed behaviours

std::vector<std::string> g_calls;

// Records each call by label. The bare label stands for the update walk, and a suffix marks the
// others.
class Leveled : public BehaviourExtend {
public:
    std::string label;
    bool fail = false;
    void OnUpdate() override {
        g_calls.push_back(label);
        // Thrown after recording, so the failing component still has its line in the list.
        if (fail) throw std::runtime_error(label + " broke");
    }
    void OnFixedUpdate() override { g_calls.push_back(label + ".fixed"); }
    void OnLateUpdate() override { g_calls.push_back(label + ".late"); }
    void OnGUIUpdate() override { g_calls.push_back(label + ".gui"); }
};

class ManagedBehaviours : public Singletons {
protected:
    void SetUp() override {
        Singletons::SetUp();
        g_calls.clear();
    }
    // Enabled with its level already set.
    Leveled* Make(const std::string& label, int level) {
        engine::GameObject* go = engine::GameObject::Create(label);
        // Inactive while the label and level are filled in. Enabling puts the component in the
        // manager's list, and its place there depends on the level.
        go->SetActive(false);
        Leveled* b = go->AddComponent<Leveled>();
        b->label = label;
        b->callLevel = level;
        go->SetActive(true);
        return b;
    }
};

TEST_F(ManagedBehaviours, CalledByCallLevelWhateverTheEnableOrder) {
    Make("five", 5);
    Make("zero", 0);
    Make("one", 1);
    engine::Engine::RunFrame(0.02f);
    // Each walk covers the whole list by level, 0, 1, 5, before the next kind of walk begins.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"zero.fixed", "one.fixed", "five.fixed", "zero", "one", "five",
                                                 "zero.late", "one.late", "five.late", "zero.gui", "one.gui",
                                                 "five.gui"}));
}

TEST_F(ManagedBehaviours, AddingTwiceListsOnceAndDisablingKeepsItCalledUntilDestroyed) {
    Leveled* b = Make("b", 1);
    // Make has already listed the component by enabling it, so this call and the later enabling
    // are both repeats that must not add an entry.
    BehaviourManager::Add(b);
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(BehaviourManager::mlist.size(), 1u);
    // Disabling does not take the component off the list, so its OnUpdate keeps being called until
    // the object is destroyed.
    b->SetEnabled(false);
    BehaviourManager::OnUpdate();
    EXPECT_EQ(g_calls, std::vector<std::string>{"b"});
    engine::GameObject::DestroyImmediate(b->gameObject());
    EXPECT_TRUE(BehaviourManager::mlist.empty());
}

TEST_F(ManagedBehaviours, ManagerSubscribesToTheRuntimeOnce) {
    Make("a", 1);
    Make("b", 2);
    // A second subscription would call every listed component twice a frame.
    EXPECT_EQ(BehaviourRuntime::Instance()->OnUpdate.Count(), 1u);
    EXPECT_EQ(objectsNamed("[BehaviourRuntime]"), 1);
}

TEST_F(ManagedBehaviours, ThrowingComponentSkipsTheRestOfThatWalkOnly) {
    Leveled* first = Make("first", 0);
    Make("second", 1);
    first->fail = true;
    // Invoked directly, so the exception reaches the test: neither the manager's walk nor the
    // callback list catches it.
    EXPECT_THROW(BehaviourRuntime::Instance()->OnUpdate.Invoke(), std::runtime_error);  // reaches the engine
    EXPECT_EQ(g_calls, std::vector<std::string>{"first"});
    first->fail = false;
    BehaviourManager::OnUpdate();
    // The leading "first" is left from the failed walk. The second walk then covers both
    // components, so the failure did no lasting harm to the list.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "first", "second"}));
}

class Spawner : public BehaviourExtend {
public:
    bool spawned = false;
    void OnUpdate() override {
        g_calls.push_back("spawner");
        // Without this, each walk would add one more component.
        if (spawned) return;
        spawned = true;
        engine::GameObject* go = engine::GameObject::Create("late");
        go->SetActive(false);
        Leveled* b = go->AddComponent<Leveled>();
        b->label = "late";
        // A high level places the newcomer behind the spawner, where the running walk has yet to
        // arrive.
        b->callLevel = 9;
        go->SetActive(true);
    }
};

TEST_F(ManagedBehaviours, WalkRereadsTheLengthSoAComponentAddedBehindIsCalledThisWalk) {
    engine::GameObject::Create("spawner")->AddComponent<Spawner>();
    BehaviourManager::OnUpdate();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner", "late"}));
}

TEST(BehaviourManager, CompareAnswersTheSignOfTheLevelDifference) {
    BehaviourExtend a, b;
    // The answer is a sign, not a difference: 5 against 1 gives 1 and not 4, and -3 against -7
    // gives 1 because -3 is larger.
    const std::vector<std::tuple<int, int, int>> cases = {{0, 1, -1}, {1, 1, 0}, {5, 1, 1}, {-3, -7, 1}};
    for (auto [la, lb, expected] : cases) {
        a.callLevel = la;
        b.callLevel = lb;
        EXPECT_EQ(BehaviourManager::Compare(&a, &b), expected) << la << " vs " << lb;
    }
}

}  // namespace
