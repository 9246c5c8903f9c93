#include <gtest/gtest.h>

#include <string>

#include "app/FileUtils.h"
#include "app/LoadState.h"
#include "app/ResourceIOTool.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "support/LogCapture.h"

namespace {

class ResourceIOToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = engine::Application::builtinResourcesPath;
        engine::Application::builtinResourcesPath = engine::Application::root() + "/res";
    }
    void TearDown() override { engine::Application::builtinResourcesPath = m_saved; }
    void PutResource(const std::string& rel, const std::string& text) {
        ASSERT_TRUE(FileUtils::CreateTextFile(engine::Application::builtinResourcesPath + "/" + rel, text));
    }
    std::string m_saved;
};

TEST_F(ResourceIOToolTest, TextResourceIsFoundByPathWithoutExtension) {
    PutResource("Data/Items.txt", "\xEF\xBB\xBFid\tname");
    PutResource("ResourcesManifest.json", "{}");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Items.txt"), "id\tname");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Items"), "id\tname");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("ResourcesManifest.txt"), "{}");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Data/Other.txt"), "");
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("Missing/Items.txt"), "");
}

TEST_F(ResourceIOToolTest, TextResourceOutsideTheResourcesFolderIsRefused) {
    ASSERT_TRUE(FileUtils::CreateTextFile(engine::Application::root() + "/secret.txt", "s"));
    testsupport::LogCapture log;
    EXPECT_EQ(ResourceIOTool::ReadStringByResource("../secret.txt"), "");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ResourceIOToolTest, InstanceLivesOnOneKeptObject) {
    ResourceIOTool* first = ResourceIOTool::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ResourceIOTool::GetInstance(), first);
    engine::GameObject* go = first->gameObject();
    EXPECT_EQ(go->name(), "ResourceIO");
    EXPECT_TRUE(go->keptAcrossLoads());
    EXPECT_FALSE(first->m_loadState->isDone);
    engine::GameObject::DestroyImmediate(go);
    ResourceIOTool* second = ResourceIOTool::GetInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->name(), "ResourceIO");
}

TEST(LoadState, CompleteStateIsOneSharedDoneRecord) {
    const auto& a = LoadState::CompleteState();
    EXPECT_TRUE(a->isDone);
    EXPECT_FLOAT_EQ(a->progress, 1.0f);
    EXPECT_EQ(LoadState::CompleteState().get(), a.get());
}

TEST(LoadState, UpdateProgressCopiesTheRequest) {
    LoadState s;
    EXPECT_FALSE(s.isDone);
    EXPECT_FLOAT_EQ(s.progress, 0.0f);
    engine::ManualAsyncOperation op;
    op.SetProgress(0.4f);
    s.UpdateProgress(op);
    EXPECT_FALSE(s.isDone);
    EXPECT_FLOAT_EQ(s.progress, 0.4f);
    op.Complete();
    s.UpdateProgress(op);
    EXPECT_TRUE(s.isDone);
    EXPECT_FLOAT_EQ(s.progress, 1.0f);
}

}  // namespace
