/*
 * Builds real bundles from a small source tree, then loads through ResourceManager in bundle mode
 * and checks reference counts, open bundle files and errors. A logical name goes through the
 * resources manifest to a bundle, whose dependencies are loaded before it and share its gains and
 * losses of references. Two lifetimes are watched apart: the entry with its objects, governed by
 * the count, and the bundle file, which a countdown may close earlier. Time passes only through
 * explicit frames, so each test controls when a countdown ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/HotUpdateRecordName.h"
#include "assets/RecordManager.h"
#include "AssetsFixture.h"
#include "assets/AssetsManifestManager.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/MemoryManager.h"
#include "app/ApplicationManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/AssetBundle.h"
#include "engine/AssetTypes.h"
#include "engine/BundleBuilder.h"
#include "engine/Template.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogCapture;

// a -> b -> c; x and y stand alone.
const char* kDescription = R"({"bundles": [
  {"name": "c", "files": ["c/atlas.asset"]},
  {"name": "b", "files": ["b/Panel.template"], "dependencies": ["c"]},
  {"name": "a", "files": ["a/Window.template"], "dependencies": ["b"]},
  {"name": "x", "files": ["x/Solo.txt"]},
  {"name": "y", "files": ["y/Other.txt"]},
  {"name": "resourcesmanifest", "files": ["ResourcesManifest.txt"]}
]})";

// Each test gets freshly built bundles and an initialized ResourceManager. The bundle manifests
// are read by the first load and not by Initialize, so a test can still remove files or save
// records after SetUp and see the effect.
class BundleMode : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        const std::string src = engine::Application::root() + "/src";
        Write(src + "/c/atlas.asset", R"({"assets": [{"type": "Texture", "values": {"width": 4, "height": 4}},
                                                     {"type": "Sprite", "values": {"rect": [0, 0, 4, 4]}}]})");
        Write(src + "/b/Panel.template", R"({"name": "Panel"})");
        Write(src + "/a/Window.template", R"({"name": "Window"})");
        Write(src + "/x/Solo.txt", "solo");
        Write(src + "/y/Other.txt", "other");
        // Maps logical names to bundle names: "window" leads to bundle a, which holds
        // Window.template. This file is itself packed into the resourcesmanifest bundle, so it
        // must be written before the build.
        Write(src + "/ResourcesManifest.txt", "key\tPath\nwindow\ta\npanel\tb\natlas\tc\nsolo\tx\nother\ty\n");
        Write(src + "/bundles.json", kDescription);
        auto built = engine::BundleBuilder::Build(src, engine::Application::streamingAssetsPath());
        ASSERT_TRUE(built.ok) << built.error;
        ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
    }

    // Load entries are keyed by full path, so counts and error texts are compared with this form
    // and not with the bare bundle name.
    static std::string Shipped(const std::string& bundle) {
        return engine::Application::streamingAssetsPath() + "/" + bundle;
    }
    // The names come in the order the bundles were opened, which lets the tests prove that
    // dependencies went first.
    static std::vector<std::string> OpenBundles() {
        std::vector<std::string> names;
        for (const auto& b : engine::AssetBundle::GetAllLoadedAssetBundles()) names.push_back(b->bundleName());
        return names;
    }
    // Always in the order a, b, c. A value of -1 means that no entry exists for the path, while 0
    // means an entry that nobody holds.
    static std::vector<int> Counts() { return {Count(Shipped("a")), Count(Shipped("b")), Count(Shipped("c"))}; }
    // One frame of `dt` seconds with the bundle countdown ticked, as the memory monitor does.
    static void Frame(float dt) {
        // Time has to advance before the countdown is ticked, since the tick works with the time
        // of the current frame.
        engine::Engine::RunFrame(dt);
        AssetsUnloadHandler::LateUpdate();
    }
};

TEST_F(BundleMode, DependenciesLoadFirstAndEachGainsAReference) {
    auto window = ResourceManager::Load<engine::Template>("Window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->name(), "Window");
    // The manifest bundles were closed once read.
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 1}));

    // The lower-case name reaches the same entry as "Window" above, so the counts rise to 2 and no
    // second entry appears.
    ResourceManager::Load("window");
    EXPECT_EQ(Counts(), (std::vector<int>{2, 2, 2}));
    ResourceManager::DestoryAssetsCounter("window", 1);
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 1}));
    // A dependency loaded by its own name counts on its own.
    ResourceManager::Load("panel");
    EXPECT_EQ(Counts(), (std::vector<int>{1, 2, 2}));
    // Giving "window" back once too often takes nothing from what "panel" holds.
    LogCapture log;
    // The first of the two returns takes a from 1 to 0 and b and c from 2 to 1. The second would
    // take a to -1: it is logged, the count stays at 0 and the dependencies are left alone.
    ResourceManager::DestoryAssetsCounter("window", 2);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"资源引用计数错误：(-1) " + Shipped("a")}));
}

TEST_F(BundleMode, FailedLoadGivesBackWhatItsDependenciesGained) {
    // The manifest still lists a, so c and b are opened before the missing file is noticed.
    fs::remove(Shipped("a"));
    LogCapture log;
    EXPECT_FALSE(ResourceManager::Load("window"));
    EXPECT_TRUE(log.Contains("Load Sources failed! path: " + Shipped("a")));
    EXPECT_EQ(log.Errors().back(), "资源加载失败：" + Shipped("a"));
    // No entry is made for a. Those of b and c remain at 0 and are the two found on the unused
    // list.
    EXPECT_EQ(Counts(), (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(AssetsUnloadHandler::noUsedAssetsList.size(), 2u);
}

TEST_F(BundleMode, EntriesAtZeroWaitOnTheUnusedListUntilUnloaded) {
    auto window = ResourceManager::Load("window");
    // Release frees an entry only at count 0; with one reference held it changes nothing.
    ResourceManager::Release("window");
    EXPECT_EQ(Count(Shipped("a")), 1);

    ResourceManager::DestoryAssetsCounter("window", 1);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(AssetsUnloadHandler::noUsedAssetsList.size(), 3u);
    // Reaching zero destroys nothing by itself: the objects and all three bundle files stay until
    // UnloadAll.
    EXPECT_FALSE(window->IsDestroyed());
    EXPECT_EQ(OpenBundles().size(), 3u);

    AssetsUnloadHandler::UnloadAll();
    EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
    EXPECT_TRUE(OpenBundles().empty());
    EXPECT_TRUE(window->IsDestroyed());
}

TEST_F(BundleMode, ReleaseAllClosesEveryBundleAndFreesObjectsOnlyWhenForced) {
    // The unforced pass runs first, so the second pass also shows that the same name can be loaded
    // again after everything was released.
    for (bool force : {false, true}) {
        auto window = ResourceManager::Load("window");
        ResourceManager::ReleaseAll(force);
        EXPECT_TRUE(OpenBundles().empty()) << force;
        EXPECT_EQ(window->IsDestroyed(), force);
        EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
    }
}

TEST_F(BundleMode, TopLevelBundleFileClosesAfterFiveSecondsWithoutUse) {
    auto window = ResourceManager::Load("window");
    auto entry = Entry(Shipped("a"));
    EXPECT_GT(entry->GetBundleMemorySize(), 0);
    // Four frames of one second leave the file open; the fifth reaches the limit and closes it.
    for (int i = 0; i < 4; ++i) Frame(1.0f);
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"c", "b", "a"}));
    Frame(1.0f);
    // Its objects stay; the bundles it depends on never count down.
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"c", "b"}));
    EXPECT_FALSE(window->IsDestroyed());
    EXPECT_FALSE(entry->AssetBundle());
    EXPECT_EQ(entry->GetBundleMemorySize(), 0);
    for (int i = 0; i < 10; ++i) Frame(1.0f);
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"c", "b"}));

    // Freeing the entry later has no bundle left to close.
    ResourceManager::DestoryAssetsCounter("window", 1);
    // The count is 0 by now, so Release frees the entry at once and destroys the window, although
    // its bundle file closed long ago.
    ResourceManager::Release("window");
    EXPECT_TRUE(window->IsDestroyed());
    EXPECT_FALSE(Entry(Shipped("a")));
}

TEST_F(BundleMode, TheMemoryMonitorDrivesTheCountdownFromTheLateFrame) {
    MemoryManager::ResetForTests();
    MemoryManager::Init();
    ResourceManager::Load("solo");
    // Unlike Frame, this never calls AssetsUnloadHandler itself. The countdown moves only if
    // MemoryManager::Init has hooked it to the late-update callback.
    auto lateFrame = [](float dt) {
        engine::Engine::RunFrame(dt);
        ApplicationManager::s_OnApplicationLateUpdate.Invoke();
    };
    for (int i = 0; i < 4; ++i) lateFrame(1.0f);
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"x"}));
    lateFrame(1.0f);
    EXPECT_TRUE(OpenBundles().empty());
    MemoryManager::ResetForTests();
}

TEST_F(BundleMode, UseEveryThreeSecondsKeepsTheBundleOpen) {
    // Fifteen seconds pass in all, three times the limit, but each load restarts the countdown and
    // it never gets beyond three seconds.
    for (int use = 0; use < 5; ++use) {
        ResourceManager::Load("solo");
        for (int i = 0; i < 3; ++i) Frame(1.0f);
    }
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"x"}));
}

TEST_F(BundleMode, AtMostOneBundleFileClosesAFrame) {
    ResourceManager::Load("solo");
    ResourceManager::Load("other");
    // Both countdowns end on the fifth frame. Only x, loaded first, closes then; y has to wait for
    // the sixth.
    for (int i = 0; i < 5; ++i) Frame(1.0f);
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"y"}));
    Frame(1.0f);
    EXPECT_TRUE(OpenBundles().empty());
}

TEST_F(BundleMode, TextOfABundleWithoutTextLogsWhatWasFoundAndHoldsNoReference) {
    ASSERT_EQ(ResourceManager::LoadText("solo"), "solo");
    LogCapture log;
    // Loading the bundle itself works, but its first asset is a Template and no text. The
    // references taken on the way are given back, which leaves the entries at 0 and not absent.
    EXPECT_FALSE(ResourceManager::LoadText("window"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "Error=> Load Name :window  Type:engine::TextAsset\n Load Object:Window (Template)"}));
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
}

TEST_F(BundleMode, AsyncLoadTakesDependenciesFirstInLaterFrames) {
    std::vector<std::shared_ptr<engine::Asset>> got;
    auto record = ResourceManager::AssetCallBack::Bind(&got, [&got](std::shared_ptr<engine::Asset> a) {
        got.push_back(std::move(a));
    });
    LogCapture log;
    // Two overlapping loads of one name reach the bundle file once.
    ResourceManager::LoadAsync("window", record);
    // Requested before any frame has run, so the first load is still under way. The second joins
    // it: both callbacks get the same object, yet each request adds its own reference, hence
    // counts of 2.
    ResourceManager::LoadAsync("window", record);
    EXPECT_TRUE(got.empty());
    // The 30 frames are an upper bound, so a load that never finishes fails the size check below
    // and does not hang the test.
    RunUntil([&] { return got.size() == 2; }, 30);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->name(), "Window");
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(OpenBundles(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(Counts(), (std::vector<int>{2, 2, 2}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BundleMode, HotUpdateRecordSendsABundleToItsDownloadedCopy) {
    EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::AssetBundle, "Solo"), Shipped("x"));
    const std::string downloaded = engine::Application::persistentDataPath() + "/Resources/x";
    fs::create_directories(fs::path(downloaded).parent_path());
    fs::copy_file(Shipped("x"), downloaded);
    // The entry for "x" in the record is what redirects the path; the lookup before it still gave
    // the shipped file.
    RecordManager::SaveRecord(c_HotUpdateRecordName, "x", std::string("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::AssetBundle, "solo"), downloaded);
    EXPECT_EQ(ResourceManager::LoadText("solo"), "solo");
    EXPECT_EQ(Count(downloaded), 1);
    // The shipped copy was never loaded, so it has no entry at all.
    EXPECT_EQ(Count(Shipped("x")), -1);
}

TEST_F(BundleMode, ManifestSourcesThatCannotBeOpenedRaiseToTheLoad) {
    // The record points the manifest bundle at the download folder, where no such file was put, so
    // the path in the error shows which copy was chosen.
    RecordManager::SaveRecord(c_HotUpdateRecordName, "resourcesmanifest",
                              std::string("0123456789abcdef0123456789abcdef"));
    std::string error = ErrorOf([] { ResourceManager::Load("window"); });
    EXPECT_NE(error.find("the manifest bundle " + engine::Application::persistentDataPath() +
                         "/Resources/resourcesmanifest cannot be opened"),
              std::string::npos)
        << error;

    // With the record gone the shipped manifest bundle is used again, and the next source that can
    // fail is the StreamingAssets file. The earlier failure is not remembered: the second load
    // tries afresh.
    RecordManager::CleanRecord(c_HotUpdateRecordName);
    fs::remove(Shipped("StreamingAssets"));
    error = ErrorOf([] { ResourceManager::Load("window"); });
    EXPECT_EQ(error, "AssetsManifestManager: cannot open the bundle manifest " + Shipped("StreamingAssets"));
}

TEST_F(BundleMode, CompleteHotUpdateReadsTheDownloadedBundleManifest) {
    // This key redirects the bundle manifest itself, not a single bundle. Nothing was downloaded,
    // so the error names the path that was tried.
    RecordManager::SaveRecord(c_HotUpdateRecordName, c_useHotUpdateRecordKey, true);
    const std::string error = ErrorOf([] { ResourceManager::Load("window"); });
    EXPECT_EQ(error, "AssetsManifestManager: cannot open the bundle manifest " +
                         engine::Application::persistentDataPath() + "/Resources/StreamingAssets");
}

TEST_F(BundleMode, ManifestAnswersDependencyQuestionsByLoadPath) {
    // Only direct dependencies are listed: a gives b, and c is reached through b.
    EXPECT_EQ(AssetsManifestManager::GetAllDependenciesPaths(Shipped("a")), (std::vector<std::string>{Shipped("b")}));
    // True for a bundle that others depend on: c is needed by b, while nothing needs a. Such
    // bundles form hasDependenciesPathList and are the ones that never count down.
    EXPECT_TRUE(AssetsManifestManager::IsHaveDependencies(Shipped("c")));
    EXPECT_FALSE(AssetsManifestManager::IsHaveDependencies(Shipped("a")));
    EXPECT_EQ(AssetsManifestManager::hasDependenciesPathList, (std::vector<std::string>{Shipped("c"), Shipped("b")}));
    EXPECT_TRUE(AssetsManifestManager::GetHash("a").isValid());
    EXPECT_EQ(AssetsManifestManager::GetDependencieNamesDic().at("a"), (std::vector<std::string>{"b"}));

    LogCapture log;
    EXPECT_TRUE(AssetsManifestManager::GetAllDependenciesPaths("elsewhere/a").empty());
    // The 6 is the number of bundles in kDescription, including resourcesmanifest.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"没找到依赖 GetAllDependenciesName.Name :elsewhere/a "
                                                      "dependencieNamesDic=>6"}));
}

TEST_F(BundleMode, RecordedNameThatLeavesItsFolderGivesNoPath) {
    RecordManager::SaveRecord(c_HotUpdateRecordName, "../../x", std::string("0123456789abcdef0123456789abcdef"));
    LogCapture log;
    // The name would climb out of the resource folder, so the answer is an empty path and one
    // logged error, even though a record for it exists.
    EXPECT_EQ(ResourcesConfigManager::GetLoadPathBase(AssetsLoadType::AssetBundle, "../../x"), "");
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
