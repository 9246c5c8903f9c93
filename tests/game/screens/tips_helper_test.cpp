/*
 * Checks that TipsHelper stays a single instance, whether it is made on first access or placed in
 * a scene, and that it remembers a bounded list of notices.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/screens/TipsHelper.h"

TEST(TipsHelper, InstanceIsCreatedOnFirstAccessAndKept) {
    TipsHelper* first = TipsHelper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TipsHelper::Instance(), first);
    EXPECT_TRUE(first->gameObject()->keptAcrossLoads());
}

TEST(TipsHelper, SecondHelperInSceneDestroysItsOwnObject) {
    auto* sceneHelper = engine::GameObject::Create("Tips")->AddComponent<TipsHelper>();
    engine::GameObject* other = engine::GameObject::Create("Tips2");
    other->AddComponent<TipsHelper>();
    // A frame is run before the lookup, so a destruction that is put off to the frame's end counts
    // as well.
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(TipsHelper::Instance(), sceneHelper);
    EXPECT_EQ(engine::GameObject::Find("Tips2"), nullptr);
}

TEST(TipsHelper, NoticeRecordsTheLastNotices) {
    TipsHelper* tips = TipsHelper::Instance();
    tips->Notice("金币不足", "", 0.75f);
    tips->Notice("+100", "icon_coin", 2.15f);
    ASSERT_EQ(tips->Notices().size(), 2u);
    EXPECT_EQ(tips->Notices()[0].content, "金币不足");
    EXPECT_EQ(tips->Notices()[0].icon, "");
    EXPECT_FLOAT_EQ(tips->Notices()[0].time, 0.75f);
    EXPECT_EQ(tips->Notices()[1].icon, "icon_coin");

    // With the two above, seven more notices are made than the list holds. The newest is numbered
    // c_maxNotices + 4, as counting starts at 0.
    for (size_t i = 0; i < TipsHelper::c_maxNotices + 5; ++i) tips->Notice("n" + std::to_string(i), "", 0.75f);
    ASSERT_EQ(tips->Notices().size(), TipsHelper::c_maxNotices);
    EXPECT_EQ(tips->Notices().back().content, "n" + std::to_string(TipsHelper::c_maxNotices + 4));
}
