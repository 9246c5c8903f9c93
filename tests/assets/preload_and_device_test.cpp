/*
 * Checks preloading, URL lookup, the device fact text and named text files against a small
 * resource tree on disk. A preload test writes a row table, calls StartLoad and then steps the
 * engine frame by frame, while callbacks append each progress report to a list that is compared as
 * a whole. The managers keep their state in statics, so they are reset around the tests and every
 * table must be written before loading starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "app/SceneObjectManager.h"
#include "app/DataGenerateManager.h"
#include "assets/AssetsSetup.h"
#include "assets/PersistentFileManager.h"
#include "assets/PreloadManager.h"
#include "assets/SystemInfoManager.h"
#include "assets/URLManager.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;
using Rows = DataGenerateManager<PreloadResourcesDataGenerate>;

// Builds the resource tree and hooks the preload callbacks. Tests that need other rows call Table
// first, because SetUp writes no PreloadResourcesData.txt.
class Preload : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        Rows::ResetForTests();
        PreloadManager::ResetForTests();
        URLManager::ResetForTests();
        res = engine::Application::root() + "/res";
        Write(res + "/ui/icon.asset", R"({"assets": [{"type": "Texture", "values": {"width": 2, "height": 2}}]})");
        Write(res + "/ui/Panel.template", R"({"name": "Panel"})");
        Write(res + "/Config/URLConfig.json",
              R"({"SelectServerURL": {"m_type": 4, "m_content": "http://127.0.0.1:1/list", "m_enumType": ""}})");
        // The ghost key has a path but no asset is written for it, so it resolves and then fails
        // to load. A key absent here, such as "unknown", fails earlier, by throwing.
        Write(res + "/ResourcesManifest.txt",
              "key\tPath\nicon\tui/icon\nghost\tui/ghost\npanel\tui/Panel\npreloadresourcesdata\tData/PreloadResourcesData\n"
              "urlconfig\tConfig/URLConfig\n");
        UseResources(res);
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        AssetsSetup::Install();
        SceneObjectManager::ResetForTests();
        // Both lambdas capture the fixture, so they must not be called once the test object is
        // gone. A run of two rows gives "1/2", "2/2", "done".
        PreloadManager::progressCallBack.Add(this, [this](int c, int n) { reports.push_back(std::to_string(c) + "/" + std::to_string(n)); });
        PreloadManager::completedCallBack.Add(this, [this] { reports.push_back("done"); });
    }
    void TearDown() override {
        PreloadManager::ResetForTests();
        Rows::ResetForTests();
        SceneObjectManager::ResetForTests();
        URLManager::ResetForTests();
        AssetsFixture::TearDown();
    }
    // Puts the column names, types and defaults ahead of the given rows. A row needs six
    // tab-separated cells in that order and a CRLF end; "panel\t3\t\tfalse\tSceneObject\ttrue"
    // asks for three inactive instances and leaves the description empty.
    void Table(const std::string& rows) {
        Write(res + "/Data/PreloadResourcesData.txt",
              "id\tinstantiateNum\tdescription\tcreateInstanceActive\tResType\tUseLoad\r\n"
              "type\tInt\tString\tBool\tString\tBool\r\n"
              "default\t0\tnone\tfalse\tSceneObject\ttrue\r\n" + rows);
    }
    std::string res;
    // The pool's parked objects, each as name and " active" or " inactive".
    static std::vector<std::string> Parked() {
        std::vector<std::string> parked;
        // A reference that no longer resolves to an object is skipped, so the result counts live
        // objects only.
        for (const auto& [name, pool] : SceneObjectManager::GetRecyclePool())
            for (const auto& [id, ref] : pool)
                if (engine::GameObject* go = ref.get()) parked.push_back(name + (go->activeSelf() ? " active" : " inactive"));
        return parked;
    }
    std::vector<std::string> reports;
};

TEST_F(Preload, EmptyQueueReportsAndEndsAtOnce) {
    // UseLoad is false, so the only row is not queued and the total is 0. Both reports must arrive
    // inside StartLoad, before a frame runs.
    Table("icon\t0\t\tfalse\tTexture2D\tfalse\r\n");
    PreloadManager::StartLoad();
    EXPECT_EQ(reports, (std::vector<std::string>{"0/0", "done"}));
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(engine::GameObject::Find("[PreloadManager]"));
}

TEST_F(Preload, OneRowPerFrameSceneObjectsArePooledAndAssetsStayCachedUnused) {
    Table("panel\t3\t\tfalse\tSceneObject\ttrue\r\n"
          "icon\t0\t\tfalse\tTexture2D\ttrue\r\n"
          "skipped\t0\t\tfalse\tTexture2D\tfalse\r\n");
    // The extra row borrows its cells from "skipped" and is then renamed to a key that cannot
    // load. It is queued although its UseLoad is false: that flag filters table rows, not rows
    // passed to StartLoad.
    auto extra = std::make_shared<PreloadResourcesDataGenerate>();
    extra->LoadData("skipped");
    extra->m_key = "ghost";
    LogCapture log;
    PreloadManager::StartLoad(std::vector<PreloadManager::Row>{extra});
    // The total is ghost, panel and icon. The extra row comes first and is handled within
    // StartLoad; a failed load still counts as progress.
    EXPECT_EQ(reports, (std::vector<std::string>{"1/3"}));
    EXPECT_EQ(log.Errors().back(), "Error： 预加载失败  key：ghost");
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(Count("ui/Panel"), 3);  // three made, each holding its load
    EXPECT_EQ(Parked(), (std::vector<std::string>(3, "Panel inactive")));
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(reports, (std::vector<std::string>{"1/3", "2/3", "3/3", "done"}));
    EXPECT_EQ(Count("ui/icon"), 0);  // cached, its reference given back
    engine::Engine::RunFrame(0.1f);
    EXPECT_FALSE(engine::GameObject::Find("[PreloadManager]"));
}

TEST_F(Preload, RowThatThrowsIsLoggedWithoutAReportAndTheQueueGoesOn) {
    // "unknown" is not in the manifest. Its row gives no "1/2", yet it is counted, so the next row
    // reports "2/2".
    Table("unknown\t0\t\tfalse\tTexture2D\ttrue\r\nicon\t0\t\tfalse\tTexture2D\ttrue\r\n");
    LogCapture log;
    PreloadManager::StartLoad();
    engine::Engine::RunFrame(0.1f);
    EXPECT_EQ(reports, (std::vector<std::string>{"2/2", "done"}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(Preload, MissingRowKeyRaisesTheRowError) {
    Table("icon\t0\t\tfalse\tTexture2D\ttrue\r\n");
    PreloadResourcesDataGenerate row;
    // The text is compared exactly, so the message in the row class and this string must change
    // together.
    EXPECT_EQ(ErrorOf([&] { row.LoadData("nope"); }), "PreloadResourcesDataGenerate LoadData Exception Not Fond key ->nope<-");
}

TEST_F(Preload, UrlsComeFromTheConfiguration) {
    EXPECT_EQ(URLManager::GetURL("SelectServerURL"), std::optional<std::string>("http://127.0.0.1:1/list"));
    // A key missing from the JSON gives nullopt, which callers can tell apart from a URL that is
    // present but empty.
    EXPECT_EQ(URLManager::GetURL("LogUpLoadURL"), std::nullopt);
}

// Runs on the base fixture, which skips the URLConfig.json written by Preload. The reset keeps
// URLs loaded by an earlier test from answering.
TEST_F(AssetsFixture, UrlWithoutConfigurationIsNone) {
    URLManager::ResetForTests();
    EXPECT_EQ(URLManager::GetURL("SelectServerURL"), std::nullopt);
}

TEST(SystemInfo, FactTextStartsWithTheDeviceGroup) {
    SystemInfoManager::ResetForTests();
    engine::SystemInfo::deviceUniqueIdentifier = "abc-123";
    const std::string text = SystemInfoManager::GetTxetInfo(false);
    // rfind with position 0 can match only at index 0, which makes this a starts-with check.
    EXPECT_EQ(text.rfind("Device\n\tUniqueIdentifier\tabc-123\n\tDeviceName\t", 0), 0u) << text;
    EXPECT_NE(text.find("\nDisplay\n\tResolution\t"), std::string::npos);
    EXPECT_EQ(text.back() != '\n', true);
    SystemInfoManager::ResetForTests();
    // Passing true wraps the value in a colour tag; the label and its tabs stay the same.
    EXPECT_NE(SystemInfoManager::GetTxetInfo(true).find("\tUniqueIdentifier\t<color=green>abc-123</color>\n"),
              std::string::npos);
    EXPECT_EQ(SystemInfoManager::deviceUniqueIdentifier(), "abc-123");
    EXPECT_EQ(DeviceUniqueIdentifierHandle::GetUniqueIdentifier(), "abc-123");
    SystemInfoManager::ResetForTests();
}

// There is no fixture here, so the PersistentFile folder must hold no text files when the test
// starts.
TEST(PersistentFiles, TextFilesByName) {
    EXPECT_TRUE(PersistentFileManager::GetFileList().empty());
    EXPECT_EQ(PersistentFileManager::GetData("a"), "");
    PersistentFileManager::SaveData("a", "hello");
    PersistentFileManager::SaveData("b", "x");
    // Written straight into the folder to show that the list takes only .txt files and drops their
    // extension.
    ASSERT_TRUE(engine::WriteFileAtomic(engine::Application::persistentDataPath() + "/PersistentFile/c.log", "no"));
    EXPECT_EQ(PersistentFileManager::GetData("a"), "hello");
    EXPECT_EQ(PersistentFileManager::GetFileList(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(PersistentFileManager::GetPath("a"), engine::Application::persistentDataPath() + "/PersistentFile/a.txt");
    LogCapture log;
    // Joined to the folder, this name would land one level up as x.txt. It has to be refused with
    // one error and no file.
    PersistentFileManager::SaveData("../x", "bad");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(engine::Application::persistentDataPath() + "/x.txt"));
}

}  // namespace
