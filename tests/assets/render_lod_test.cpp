/*
 * Checks that a render detail level set through RenderManager is clamped to 0..3, turned into a
 * shader limit of level times 100, and broadcast as an UpdateLOD event. ParticleLODService answers
 * that event by showing or hiding the child objects it refers to. The level, the shader limit and
 * the event bus are static state, so the fixture resets them around each test. The effect tests
 * build a small object tree and call the service's OnCreate by hand, since that is where it
 * applies the current level and starts to listen.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "app/GlobalEvent.h"
#include "assets/ParticleLODService.h"
#include "assets/RenderManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Shader.h"

namespace {

class RenderLODTest : public ::testing::Test {
protected:
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }
    // Writes s_LOD directly instead of calling SetLOD, so restoring raises no event. It runs on
    // both sides of a test, so neither a listener nor a level carries over.
    static void Restore() {
        GlobalEvent::RemoveAllEvent();
        RenderManager::s_LOD = 3;
        engine::Shader::globalMaximumLOD = INT_MAX;
    }
};

TEST_F(RenderLODTest, LevelIsClampedAppliedToShadersAndAnnounced) {
    int raised = 0;
    GlobalEvent::AddEvent(RenderEventEnum::UpdateLOD,
                          EventHandle::Bind(&raised, [&](const ObjectArray& args) {
                              EXPECT_TRUE(args.empty());
                              ++raised;
                          }));
    EXPECT_EQ(RenderManager::LOD(), 3);
    // 7 is stored as 3, which gives a shader limit of 300; INT_MIN is stored as 0. The first case
    // starts from 3 and stores 3, so it also shows that an unchanged level is still announced.
    const struct {
        int set, stored;
    } cases[] = {{7, 3}, {-1, 0}, {2, 2}, {0, 0}, {3, 3}, {INT_MIN, 0}};
    int expectedRaised = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        RenderManager::SetLOD(c.set);
        EXPECT_EQ(RenderManager::LOD(), c.stored);
        EXPECT_EQ(engine::Shader::globalMaximumLOD, c.stored * 100);
        EXPECT_EQ(raised, ++expectedRaised);
    }
}

// An effect with three detail children, the first hidden by its author.
struct Effect {
    engine::GameObject* root;
    engine::GameObject* lod[3];
    ParticleLODService* service;
};

Effect MakeEffect() {
    Effect e{};
    e.root = engine::GameObject::Create("Effect");
    for (int i = 0; i < 3; ++i) {
        e.lod[i] = engine::GameObject::Create("LOD" + std::to_string(i + 1));
        e.lod[i]->transform()->SetParent(e.root->transform());
    }
    e.lod[0]->SetActive(false);
    e.service = e.root->AddComponent<ParticleLODService>();
    e.service->m_LOD_1 = engine::Ref<engine::Transform>(e.lod[0]->transform());
    e.service->m_LOD_2 = engine::Ref<engine::Transform>(e.lod[1]->transform());
    e.service->m_LOD_3 = engine::Ref<engine::Transform>(e.lod[2]->transform());
    return e;
}

TEST_F(RenderLODTest, PooledEffectShowsDetailChildrenForTheLevel) {
    Effect e = MakeEffect();
    EXPECT_TRUE(e.service->SetActive);
    // No one hears this event, so OnCreate has to read the stored level itself to hide both
    // children.
    RenderManager::SetLOD(1);  // before the effect listens
    e.service->OnCreate();
    EXPECT_FALSE(e.lod[1]->activeSelf());
    EXPECT_FALSE(e.lod[2]->activeSelf());

    // A child shows when the level reaches its number: level 2 shows the second and hides the
    // third. 9 is clamped to 3 and brings both back after level 0.
    const struct {
        int level;
        bool lod2, lod3;
    } cases[] = {{3, true, true}, {2, true, false}, {1, false, false}, {0, false, false}, {9, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        RenderManager::SetLOD(c.level);
        EXPECT_EQ(e.lod[1]->activeSelf(), c.lod2);
        EXPECT_EQ(e.lod[2]->activeSelf(), c.lod3);
        // The first child was inactive before OnCreate and must stay so, even at levels that would
        // show it.
        EXPECT_FALSE(e.lod[0]->activeSelf());
    }

    // The last case left both children active. If the service still listened, level 0 would hide
    // them.
    e.service->OnObjectDestroy();
    RenderManager::SetLOD(0);
    EXPECT_TRUE(e.lod[1]->activeSelf());
    EXPECT_TRUE(e.lod[2]->activeSelf());
}

TEST_F(RenderLODTest, UnsetOrDestroyedChildIsSkipped) {
    Effect e = MakeEffect();
    // One reference is null and another points to a destroyed object. Level 0 would hide the
    // second child if it were still referenced, so its staying active shows that the null was
    // skipped.
    e.service->m_LOD_2 = nullptr;
    engine::GameObject::DestroyImmediate(e.lod[2]);
    e.service->OnCreate();
    RenderManager::SetLOD(0);
    EXPECT_TRUE(e.lod[1]->activeSelf());
}

TEST_F(RenderLODTest, DestroyedEffectLeavesTheBus) {
    Effect e = MakeEffect();
    e.service->OnCreate();
    engine::GameObject::Destroy(e.root);
    // Runs a frame after Destroy so that the component is gone before the next level is announced.
    engine::Engine::RunFrame(0.02f);
    int others = 0;
    GlobalEvent::AddEvent(RenderEventEnum::UpdateLOD, EventHandle::Bind(&others, [&](const ObjectArray&) { ++others; }));
    RenderManager::SetLOD(2);  // must not reach the destroyed component
    EXPECT_EQ(others, 1);
}

TEST_F(RenderLODTest, TemplateNamesDetailChildrenByPath) {
    // Paths start at the object that carries the component, so "Mid/High" goes through its child
    // to its grandchild. m_LOD_1 has no value here and stays unset.
    const auto description = nlohmann::json::parse(R"({
        "name": "Sparks",
        "components": [{"type": "ParticleLODService", "values": {"m_LOD_2": "Mid", "m_LOD_3": "Mid/High"}}],
        "children": [{"name": "Mid", "children": [{"name": "High"}]}]
    })");
    engine::GameObject* go = engine::GameObject::CreateFromDescription(description);
    auto* service = go->GetComponent<ParticleLODService>();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->m_LOD_2);
    ASSERT_TRUE(service->m_LOD_3);
    EXPECT_EQ(service->m_LOD_2->name(), "Mid");
    EXPECT_EQ(service->m_LOD_3->name(), "High");
    EXPECT_FALSE(service->m_LOD_1);
}

}  // namespace
