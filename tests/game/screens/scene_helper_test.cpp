/*
 * Builds a scene helper and a counting subclass of the loot display, then drives them through one
 * frame, a show and a hide. The subclass records at each refresh whether its object was already
 * active, which lets the test prove the order of refresh and activation.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/screens/ExcavateLootDisplay.h"
#include "game/screens/SceneHelper.h"

namespace {
class CountingDisplay : public ExcavateLootDisplay {
public:
    int m_refreshes = 0;
    // Starts true, so a refresh that never ran can't pass for one made while hidden.
    bool m_activeAtRefresh = true;
    void RefreshPage() override {
        ++m_refreshes;
        m_activeAtRefresh = gameObject()->activeSelf();
    }
};
}  // namespace

TEST(SceneHelper, FirstInstanceHoldsTheDisplayAndShowsItRefreshed) {
    auto* go = engine::GameObject::Create("SceneHelper");
    auto* helper = go->AddComponent<SceneHelper>();
    auto* display = engine::GameObject::Create("Display")->AddComponent<CountingDisplay>();
    helper->m_ExcavateLootDisplay = display;
    ASSERT_EQ(SceneHelper::Instance(), helper);
    engine::Engine::RunFrames(1, 0.02f);
    EXPECT_FALSE(display->gameObject()->activeSelf());  // hidden when it first runs

    helper->ShowExcavateLootDisplaySence();
    EXPECT_EQ(display->m_refreshes, 1);
    EXPECT_FALSE(display->m_activeAtRefresh);  // refreshed before it is shown
    EXPECT_TRUE(display->gameObject()->activeSelf());
    helper->HideExcavateLootDisplaySence();
    EXPECT_FALSE(display->gameObject()->activeSelf());

    // A second helper removes its own object.
    engine::Ref<engine::GameObject> second(engine::GameObject::Create("SceneHelper2"));
    // The Ref reads as null once its object is destroyed, so the check after the frame touches no
    // dead object.
    second->AddComponent<SceneHelper>();
    engine::Engine::RunFrames(1, 0.02f);
    EXPECT_EQ(SceneHelper::Instance(), helper);
    EXPECT_FALSE(second);
}
