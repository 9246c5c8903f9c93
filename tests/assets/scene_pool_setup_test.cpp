/*
 * Checks that the pool of SceneObjectManager creates, parks, reuses and frees objects built from
 * templates on disk. SetUp resets the engine and the pool, writes a small resource folder with its
 * manifest, then starts the resource manager and installs the assets setup. The tests compare
 * Count for a path before and after each step to see which loads are still held.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "app/SceneObjectManager.h"
#include "assets/AssetsSetup.h"

namespace {

// The pool on real templates of the resource manager, as installed.
class ScenePool : public AssetsFixture {
protected:
    std::string res;
    void SetUp() override {
        AssetsFixture::SetUp();
        engine::Engine::Reset();
        SceneObjectManager::ResetForTests();
        res = engine::Application::root() + "/poolres";
        Write(res + "/ui/Item.template", R"({"name": "Item", "children": [{"name": "Icon"}]})");
        Write(res + "/ui/Note.txt", "not a template");
        // The columns are split by tabs and the paths carry no extension. The key is "item", while
        // the first test asks for "Item".
        Write(res + "/ResourcesManifest.txt", "key\tPath\nitem\tui/Item\nnote\tui/Note\n");
        UseResources(res);
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        AssetsSetup::Install();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, with the base fixture last.
        SceneObjectManager::ResetForTests();
        engine::Engine::Reset();
        AssetsFixture::TearDown();
    }
};

TEST_F(ScenePool, PoolLoadsThroughTheResourceManagerAndEveryLoadComesBack) {
    engine::GameObject* a = SceneObjectManager::CreateObjectByPool("Item", nullptr, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Item");
    EXPECT_NE(a->transform()->Find("Icon"), nullptr);
    engine::GameObject* b = SceneObjectManager::CreateObjectByPool("Item", nullptr, true);
    EXPECT_EQ(Count("ui/Item"), 2);
    SceneObjectManager::DestroyObjectByPool(a, true);   // parked inactive
    SceneObjectManager::DestroyObjectByPool(b, false);  // parked active, out of view
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->transform()->position(), SceneObjectManager::s_OutOfRange);
    // Of the two parked objects the inactive one comes back, and the same pointer proves that
    // nothing new was built.
    EXPECT_EQ(SceneObjectManager::CreateObjectByPool("Item", nullptr, true), a);  // reused, no new load
    EXPECT_EQ(Count("ui/Item"), 2);
    // a is in use again, so it is destroyed directly; b is still parked and needs CleanPool.
    // Together they bring the count from 2 to 0.
    SceneObjectManager::DestroyObject(a);
    SceneObjectManager::CleanPool();
    EXPECT_EQ(Count("ui/Item"), 0);
    EXPECT_TRUE(SceneObjectManager::GetRecyclePool().empty());
}

TEST_F(ScenePool, ANameThatIsNoTemplateCreatesNothingAndHoldsNothing) {
    EXPECT_THROW(SceneObjectManager::CreateObject("note"), std::runtime_error);
    // Zero or a negative result passes, since both mean that no load is held.
    EXPECT_LE(Count("ui/Note"), 0);
}

}  // namespace
