#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/EditorTool.h"
#include "app/GameBootConfig.h"
#include "app/ScriptHelpers.h"
#include "app/ScriptValues.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

struct SvSample {
    int32_t level = 0;
    std::string title;
    std::map<std::string, int32_t> scores;
};
enum class SvKind { One = 0, Two = 1 };

}  // namespace

MUSEUM_REGISTER_TYPE(SvSample, void);
MUSEUM_REGISTER_FIELDS(SvSample, level, title, scores);
MUSEUM_REGISTER_ENUM(SvKind, {{"One", 0}, {"Two", 1}});

namespace {

TEST(BaseValue, MapRecordsItsGenericTypeAndRebuildsFromJson) {
    std::map<std::string, int32_t> map = {{"a", 1}, {"b", 2}};
    BaseValue v("scores", map);
    EXPECT_TRUE(v.isGeneric);
    EXPECT_EQ(v.typeName, "Dictionary|String|Int32");
    BaseValue fresh;
    fresh.name = v.name;
    fresh.typeName = v.typeName;
    fresh.value = v.value;
    using Map = std::map<std::string, int32_t>;
    EXPECT_EQ(fresh.GetValue<Map>(), map);
    EXPECT_TRUE(fresh.EqualTo(&v));
    EXPECT_FALSE(fresh.EqualTo(nullptr));
}

TEST(BaseValue, EmptyOrUnreadableValuesGiveNone) {
    BaseValue none;
    EXPECT_EQ(none.GetValue<int32_t>(), std::nullopt);
    BaseValue bad;
    bad.name = "n";
    bad.typeName = "Int32";
    bad.value = "\"text\"";
    LogCapture log;
    EXPECT_EQ(bad.GetValue<int32_t>(), std::nullopt);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_EQ(log.Errors().back().rfind("Error name:n value : \"text\"  typeName:Int32\n", 0), 0u);
}

TEST(ClassValue, SnapshotWritesBackIntoANewOrGivenObject) {
    SvSample sample{7, "hall", {{"x", 3}}};
    ClassValue snapshot(sample);
    EXPECT_EQ(snapshot.ScriptName, "SvSample");
    ASSERT_EQ(snapshot.fieldValues.size(), 3u);
    auto made = snapshot.GetValue().As<SvSample>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->level, 7);
    EXPECT_EQ(made->title, "hall");
    EXPECT_EQ(made->scores, sample.scores);
    EXPECT_FALSE(ClassValue().GetValue());
}

TEST(GameBootConfig, PersistentCopyWithTheSameBuildTimeWins) {
    const std::string res = engine::Application::root() + "/res";
    const std::string saved = engine::Application::builtinResourcesPath;
    engine::Application::builtinResourcesPath = res;
    const auto savedPlatform = engine::Application::platform;
    engine::Application::platform = engine::RuntimePlatform::Android;
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": false, "allAppModuleSetting": {}, "buildTime": 5})"));
    LogCapture log;
    auto first = GameBootConfig::LoadConfig();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->runInBackground);
    EXPECT_TRUE(log.Contains("GameBootConfig写入沙盒"));
    // The built-in text changes but keeps its build time: the stored copy stays.
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": true, "allAppModuleSetting": {}, "buildTime": 5})"));
    engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(GameBootConfig::LoadConfig()->runInBackground);
    ASSERT_TRUE(engine::WriteFileAtomic(res + "/GameBootConfig.txt", R"({"runInBackground": true, "allAppModuleSetting": {}, "buildTime": 6})"));
    engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(GameBootConfig::LoadConfig()->runInBackground);
    EXPECT_TRUE(log.Contains("GameBootConfig覆盖写入：6"));
    engine::Application::builtinResourcesPath = saved;
    engine::Application::platform = savedPlatform;
}

TEST(ScriptHelpers, ChildrenGoAndJsonMapsRoundTrip) {
    auto* parent = engine::GameObject::Create("parent");
    auto* child = engine::GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    EXPECT_EQ(SceneObjectLuaHelper::Find("child"), child);
    SceneObjectLuaHelper::DeleteAllChild(parent);
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(engine::GameObject::Find("child"));
    SceneObjectLuaHelper::DeleteAllChild(nullptr);

    std::map<std::string, std::string> m = {{"MT", "login"}, {"name", "中文"}};
    EXPECT_EQ(JsonLuaHelper::Json2Dict(JsonLuaHelper::Dict2Json(m)), m);
    EXPECT_EQ(JsonLuaHelper::Json2Dict(std::nullopt), std::nullopt);
    LogCapture log;
    EXPECT_EQ(JsonLuaHelper::Json2Dict("[1]"), std::nullopt);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(EditorTool, EnumerationsByNameAndIndex) {
    const auto names = EditorTool::GetAllEnumType();
    const int index = EditorTool::GetAllEnumTypeIndex("SvKind");
    ASSERT_GE(index, 0);
    EXPECT_EQ(names[static_cast<size_t>(index)], "SvKind");
    EXPECT_EQ(EditorTool::GetAllEnumTypeIndex("NoSuchEnum"), -1);
    EXPECT_TRUE(EditorTool::GetType("SvSample"));
    EXPECT_FALSE(EditorTool::GetType("NoSuchType"));
}

}  // namespace
