/*
 * Drives ResourceManager over a folder of fixture files and checks loading, reference counting and
 * freeing. A logical name is lower-cased and mapped by the manifest to a path, and that path keys
 * the cache entry. With the cache on, a successful load adds a reference and DestoryAssetsCounter
 * takes references off. At zero the entry joins the unused list of AssetsUnloadHandler, from which
 * a new load removes it; Release or the unload handler can free it while it is there. Asynchronous
 * results arrive only as frames run, which is why those tests wait with RunUntil.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/ResourceManager.h"
#include "engine/AssetTypes.h"
#include "engine/Template.h"
#include "support/LogCapture.h"

namespace {

using engine::LogType;
using testsupport::LogCapture;

// Count and Entry take this manifest path, whereas the ResourceManager calls take the name "icon".
const std::string kIcon = "ui/icon.asset";

class BuiltinResources : public AssetsFixture {
protected:
    // The second argument of Initialize turns the cache on. Without it the counts these tests
    // compare would not exist.
    void SetUp() override {
        AssetsFixture::SetUp();
        UseResources(AssetsFixturePath("builtin"));
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
    }
};

TEST_F(BuiltinResources, LoadsByLogicalNameInAnyLetterCaseThroughTheManifestPath) {
    auto upper = ResourceManager::Load("ICON");
    auto lower = ResourceManager::Load("icon");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper->TypeName(), "Texture");
    // Cached under the manifest's path exactly as written, one reference per load.
    EXPECT_EQ(Count(kIcon), 2);
    EXPECT_EQ(Entry(kIcon)->assetName, "icon");
    EXPECT_TRUE(ResourceManager::GetResourceIsExist("IcOn"));
}

// The first load caches just the Texture. The Sprite request finds no match in the entry and
// appends one, and the later Texture request is met from the entry. That makes three references on
// one entry with two assets.
TEST_F(BuiltinResources, TypedLoadAppendsTheMissingTypeToTheCachedEntry) {
    auto texture = ResourceManager::Load("icon");
    auto sprite = ResourceManager::Load<engine::Sprite>("icon");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "icon");
    auto entry = Entry(kIcon);
    ASSERT_EQ(entry->Assets().size(), 2u);
    EXPECT_EQ(entry->Assets()[0], texture);  // the main asset stays first
    EXPECT_EQ(entry->Assets()[1], sprite);
    EXPECT_EQ(ResourceManager::Load<engine::Texture>("icon"), texture);
    EXPECT_EQ(entry->refCount, 3);
    EXPECT_EQ(entry->GetObjectsMemorySize(), texture->GetRuntimeMemorySize() + sprite->GetRuntimeMemorySize());
}

// The entry exists but holds no text, so the typed load fails in three logged steps. The count
// stays at the 1 of the plain load, so the caller has nothing to give back after a failure.
TEST_F(BuiltinResources, TextOfAnEntryWithoutTextLogsAndHoldsNoReference) {
    ResourceManager::Load("icon");
    LogCapture log;
    EXPECT_FALSE(ResourceManager::LoadText("icon"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"加载失败,Path:ui/icon.asset", "资源加载失败：ui/icon.asset",
                                                      "Error=> Load Name :icon  Type:engine::TextAsset\n Load Object:"}));
    EXPECT_EQ(Count(kIcon), 1);
}

// The message carries the lower-cased name, "nosuch" for "NoSuch", because the name is converted
// before the lookup.
TEST_F(BuiltinResources, UnknownNameRaisesTheManifestErrorWhereAPathIsNeeded) {
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Load", [] { ResourceManager::Load("NoSuch"); }},
        {"typed Load", [] { ResourceManager::Load<engine::Sprite>("NoSuch"); }},
        {"LoadText", [] { ResourceManager::LoadText("NoSuch"); }},
        {"LoadAsync", [] { ResourceManager::LoadAsync("NoSuch", {}); }},
        {"Release", [] { ResourceManager::Release("NoSuch"); }},
    };
    for (const auto& [what, call] : calls)
        EXPECT_EQ(ErrorOf(call), "RecourcesConfigManager can't find ->nosuch<-") << what;

    // Giving back and checking for existence tolerate an unknown name: they neither raise nor log.
    LogCapture log;
    ResourceManager::DestoryAssetsCounter("NoSuch", 1);
    EXPECT_FALSE(ResourceManager::GetResourceIsExist("NoSuch"));
    EXPECT_TRUE(log.lines().empty());
}

// Unlike an unknown name, "ghost" has a manifest row, so nothing is raised. The failure is logged
// with the path in its written letter case, and no empty entry stays in the cache.
TEST_F(BuiltinResources, NameWhoseFileIsMissingLoadsNothing) {
    LogCapture log;
    EXPECT_FALSE(ResourceManager::Load("ghost"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"加载失败,Path:ui/Ghost.txt", "资源加载失败：ui/Ghost.txt"}));
    EXPECT_FALSE(Entry("ui/Ghost.txt"));
}

TEST_F(BuiltinResources, GivingBackTakesAtLeastOneReference) {
    struct Case {
        int times;
        int left;  // of 3 loads
    };
    // Zero and negative amounts count as one: 3 loads with -3 given back leave 2, the same as with
    // 1.
    for (const Case& c : {Case{0, 2}, Case{-3, 2}, Case{1, 2}, Case{2, 1}}) {
        for (int i = 0; i < 3; ++i) ResourceManager::Load("icon");
        ResourceManager::DestoryAssetsCounter("icon", c.times);
        EXPECT_EQ(Count(kIcon), c.left) << "times " << c.times;
        // Gives back what is left, so the next case starts its three loads from zero.
        ResourceManager::DestoryAssetsCounter("icon", c.left);
    }
}

// One load minus two given back would be -1. That value appears in the log, but the stored count
// stops at 0 and the entry is listed as unused once.
TEST_F(BuiltinResources, GivingBackMoreThanIsHeldIsRefusedAndClamps) {
    ResourceManager::Load("icon");
    LogCapture log;
    ResourceManager::DestoryAssetsCounter("icon", 2);
    EXPECT_EQ(Count(kIcon), 0);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"资源引用计数错误：(-1) ui/icon.asset"}));
    EXPECT_EQ(AssetsUnloadHandler::noUsedAssetsList.size(), 1u);
    // Still cached and usable: the next load counts from zero.
    ResourceManager::Load("icon");
    EXPECT_EQ(Count(kIcon), 1);
    EXPECT_TRUE(AssetsUnloadHandler::noUsedAssetsList.empty());
}

// With the cache on, a missing entry means that the caller gives back something it never took, so
// this is an error. With the cache off nothing is counted and the same call stays silent.
TEST_F(BuiltinResources, GivingBackWhatWasNeverLoadedLogsOnlyWithTheCache) {
    {
        LogCapture log;
        ResourceManager::DestoryAssetsCounter("icon", 1);
        EXPECT_EQ(log.Errors(), (std::vector<std::string>{"未加载资源，不能Destroy ：ui/icon.asset"}));
    }
    ResourceManager::Initialize(AssetsLoadType::Resources, false);
    LogCapture log;
    ResourceManager::DestoryAssetsCounter("icon", 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BuiltinResources, CachingNeedsARunningGameAndTheSwitchOrBundles) {
    struct Case {
        bool playing;
        AssetsLoadType type;
        bool useCache;
        bool expected;
    };
    // A game that is not running rules out caching whatever the other two values are. While it
    // runs, bundles are cached even with the switch off, and Resources follow the switch.
    const Case cases[] = {
        {true, AssetsLoadType::Resources, false, false},  {true, AssetsLoadType::Resources, true, true},
        {true, AssetsLoadType::AssetBundle, false, true}, {false, AssetsLoadType::Resources, true, false},
        {false, AssetsLoadType::AssetBundle, true, false},
    };
    for (const Case& c : cases) {
        engine::Application::isPlaying = c.playing;
        ResourceManager::Initialize(c.type, c.useCache);
        EXPECT_EQ(ResourceManager::UseCache(), c.expected) << c.playing << " " << int(c.type) << " " << c.useCache;
        EXPECT_EQ(ResourceManager::GetLoadAssetsController()->useCache, c.expected);
        EXPECT_EQ(ResourceManager::LoadType(), c.type);
    }
}

TEST_F(BuiltinResources, WithoutTheCacheNothingIsKeptOrCounted) {
    // The default arguments leave the cache off.
    ResourceManager::Initialize();
    ASSERT_FALSE(ResourceManager::UseCache());
    auto texture = ResourceManager::Load("icon");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
    // Both calls must be harmless here, because callers release and give back without knowing
    // whether the cache is on.
    ResourceManager::Release("icon");
    ResourceManager::DestoryAssetsCounter("icon", 1);
    EXPECT_FALSE(texture->IsDestroyed());
    EXPECT_TRUE(AssetsUnloadHandler::usedAssetsDic.empty());
}

TEST_F(BuiltinResources, ReleaseFreesAnEntryOnlyAtZeroAndNeverTemplatesOrShaders) {
    auto texture = ResourceManager::Load("icon");
    auto window = ResourceManager::Load<engine::Template>("LoginWindow");
    auto shader = ResourceManager::Load<engine::Shader>("uishader");
    // Each entry still has one reference, so this first round of Release must free nothing.
    for (const char* name : {"icon", "LoginWindow", "uishader"}) ResourceManager::Release(name);
    EXPECT_EQ(Count(kIcon), 1);
    EXPECT_FALSE(texture->IsDestroyed());

    // Brings the three counts to zero. The same Release calls now remove the three entries, but
    // only the texture object is destroyed; the template and the shader outlive their entries.
    for (const char* name : {"icon", "LoginWindow", "uishader"}) ResourceManager::DestoryAssetsCounter(name, 1);
    LogCapture log;
    for (const char* name : {"icon", "LoginWindow", "uishader"}) ResourceManager::Release(name);
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_FALSE(window->IsDestroyed());
    EXPECT_FALSE(shader->IsDestroyed());
    EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
    EXPECT_TRUE(log.Contains("释放资源icon (Texture)"));
    // "uishader" is released last, so the last warning names its path.
    EXPECT_EQ(log.Of(LogType::Warning).back(), "彻底释放Shaders/UIShader.asset");

    // The old object is destroyed, so a load by the same name has to create a new one instead of
    // handing that one out again.
    auto again = ResourceManager::Load("icon");
    ASSERT_TRUE(again);
    EXPECT_NE(again, texture);
    EXPECT_FALSE(again->IsDestroyed());
}

// Order matters here: icon reaches zero first and so stands at the head, where UnloadOne takes it.
TEST_F(BuiltinResources, UnusedEntriesAreFreedFromTheHeadOfTheUnusedList) {
    ResourceManager::Load("icon");
    ResourceManager::Load("loginwindow");
    ResourceManager::DestoryAssetsCounter("icon", 1);
    ResourceManager::DestoryAssetsCounter("loginwindow", 1);
    ASSERT_EQ(AssetsUnloadHandler::noUsedAssetsList.size(), 2u);

    AssetsUnloadHandler::UnloadOne();
    EXPECT_FALSE(Entry(kIcon));
    // Used again before it reached the head: it left the list and stays.
    ResourceManager::Load("loginwindow");
    // The list is empty by now, so both calls also show that unloading with nothing to free does
    // no damage.
    AssetsUnloadHandler::UnloadOne();
    AssetsUnloadHandler::UnloadAll();
    EXPECT_EQ(Count("ui/LoginWindow.template"), 1);
}

// The texture goes although it still has a reference, so objects loaded earlier must not be used
// after a second Initialize. The shared pointer merely keeps the object readable for this check.
TEST_F(BuiltinResources, SecondInitializeFreesEverythingHeld) {
    auto texture = ResourceManager::Load("icon");
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
}

// ---- asynchronous loads

TEST_F(BuiltinResources, AsyncLoadCallsBackInALaterFrameAndCounts) {
    std::vector<std::shared_ptr<engine::Asset>> got;
    auto record = ResourceManager::AssetCallBack::Bind(&got, [&got](std::shared_ptr<engine::Asset> a) {
        got.push_back(std::move(a));
    });
    ResourceManager::LoadAsync("icon", record);
    // The callback must not run inside LoadAsync, so callers can finish their own setup after the
    // call.
    EXPECT_TRUE(got.empty());
    RunUntil([&] { return !got.empty(); });
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->TypeName(), "Texture");
    EXPECT_EQ(Count(kIcon), 1);

    // Cached: counted again, the first object whatever the type asked.
    ResourceManager::LoadAsync("icon", engine::TypeRegistry::Of<engine::Sprite>(), record);
    RunUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(Count(kIcon), 2);
}

// Nothing is cached yet, so the requested type reaches the engine and a Sprite comes back. With
// icon already cached, the same request would get the entry's first object.
TEST_F(BuiltinResources, AsyncTypedLoadAsksTheEngineForTheType) {
    std::shared_ptr<engine::Asset> got;
    bool called = false;
    ResourceManager::LoadAsync("icon", engine::TypeRegistry::Of<engine::Sprite>(),
                               ResourceManager::AssetCallBack::Bind(&got, [&](std::shared_ptr<engine::Asset> a) {
                                   got = std::move(a);
                                   called = true;
                               }));
    RunUntil([&] { return called; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->TypeName(), "Sprite");
}

TEST_F(BuiltinResources, AsyncLoadOfAMissingFileCallsBackWithNothing) {
    bool called = false;
    // Starts with a real object, so an empty pointer afterwards proves that the callback delivered
    // nothing.
    std::shared_ptr<engine::Asset> got = std::make_shared<engine::Font>();
    LogCapture log;
    ResourceManager::LoadAsync("ghost", ResourceManager::AssetCallBack::Bind(&got, [&](std::shared_ptr<engine::Asset> a) {
                                   got = std::move(a);
                                   called = true;
                               }));
    RunUntil([&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_FALSE(Entry("ui/Ghost.txt"));
    // The synchronous load logs a second error for the same file; the asynchronous one logs just
    // this one and reports the failure through its callback.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"加载失败,Path:ui/Ghost.txt"}));
}

// Both requests start before either has finished, so neither can find a cached entry. The one that
// finishes second must join the entry of the first; replacing it would lose a reference and give
// the callers different objects.
TEST_F(BuiltinResources, OverlappingAsyncLoadsOfOnePathShareOneEntry) {
    std::vector<std::shared_ptr<engine::Asset>> got;
    auto record = ResourceManager::AssetCallBack::Bind(&got, [&got](std::shared_ptr<engine::Asset> a) {
        got.push_back(std::move(a));
    });
    ResourceManager::LoadAsync("icon", record);
    ResourceManager::LoadAsync("icon", record);
    RunUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(Count(kIcon), 2);
}

TEST_F(BuiltinResources, LoadStillRunningWhenTheControllerIsReplacedEndsWithNothing) {
    bool called = false;
    std::shared_ptr<engine::Asset> got;
    ResourceManager::LoadAsync("icon", ResourceManager::AssetCallBack::Bind(&got, [&](std::shared_ptr<engine::Asset> a) {
                                   got = std::move(a);
                                   called = true;
                               }));
    // Replaces the controller while the request is under way. The caller still gets its callback,
    // so it does not wait forever, but the result is empty and nothing enters the new controller's
    // cache.
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    RunUntil([&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
}

}  // namespace
