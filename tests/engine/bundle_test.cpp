/*
 * Checks asset bundles from the builder's source folder to the loaded asset. The fixture writes a
 * small source tree with a bundles.json; a test builds it into an output folder, opens the results
 * from file, from memory or in a coroutine, and loads assets by name and type. Other tests make
 * bundle bytes by hand or damage good ones, to see that bad input ends in a null result and a
 * logged error. Open bundles are tracked globally by name, so a test must unload one before it
 * opens the same name again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleFile.h"
#include "engine/AssetBundleManifest.h"
#include "engine/AssetTypes.h"
#include "engine/BundleBuilder.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Hash128.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetBundle;

// Adds nothing of its own; it is there to start a coroutine on.
struct Host : engine::Behaviour {};

// Shop reaches ui/common twice, directly and through loginwindow. LoginWindow is declared in mixed
// case but referred to in lower case, which works because bundle names are matched and written in
// lower case.
const char* kDescription = R"({
  "bundles": [
    {"name": "ui/common", "files": ["ui/atlas.asset", "ui/Common.template"]},
    {"name": "LoginWindow", "files": ["ui/LoginWindow.template"], "dependencies": ["ui/common"]},
    {"name": "shop", "files": ["ui/Shop.template"], "dependencies": ["loginwindow", "ui/common"]},
    {"name": "resourcesmanifest", "files": ["ResourcesManifest.txt"]}
  ]
})";

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_src = engine::Application::root() + "/src";
        m_out = engine::Application::root() + "/out";
        // One record file holds two assets, a Texture and a Sprite, and both take the name atlas
        // from the file. Loads of "atlas" therefore depend on the requested type.
        Source("ui/atlas.asset", R"({"assets": [{"type": "Texture", "values": {"width": 8, "height": 8}},
                                                {"type": "Sprite", "values": {"rect": [0, 0, 8, 8]}}]})");
        Source("ui/Common.template", R"({"name": "Common"})");
        Source("ui/LoginWindow.template", R"({"name": "Login", "children": [{"name": "Button"}]})");
        Source("ui/Shop.template", R"({"name": "Shop"})");
        Source("ResourcesManifest.txt", "key\tPath\nloginwindow\tloginwindow\n");
        Source("bundles.json", kDescription);
    }

    // A failed ASSERT returns from this helper only, not from the test that called it; the same
    // holds for Build.
    void Source(const std::string& rel, const std::string& content) {
        ASSERT_TRUE(engine::WriteFileAtomic(m_src + "/" + rel, content));
    }

    void Build() {
        auto r = engine::BundleBuilder::Build(m_src, m_out);
        ASSERT_TRUE(r.ok) << r.error;
    }

    std::string Out(const std::string& name) const { return m_out + "/" + name; }

    std::string m_src, m_out;
};

TEST_F(BundleTest, BuiltBundlesOpenAndGiveBackTheirAssets) {
    auto r = engine::BundleBuilder::Build(m_src, m_out);
    ASSERT_TRUE(r.ok) << r.error;
    // Bundles are written in the order of the description, and the manifest bundle comes last.
    EXPECT_EQ(r.written, (std::vector<std::string>{Out("ui/common"), Out("loginwindow"), Out("shop"),
                                                   Out("resourcesmanifest"), Out("StreamingAssets")}));

    auto common = AssetBundle::LoadFromFile(Out("ui/common"));
    ASSERT_TRUE(common);
    EXPECT_EQ(common->bundleName(), "ui/common");
    // The name atlas is listed once although two assets bear it; LoadAllAssets below counts three
    // objects. Asset names keep their case, unlike bundle names.
    EXPECT_EQ(common->GetAllAssetNames(), (std::vector<std::string>{"atlas", "Common"}));
    // Without a type, the first asset of that name is returned, here the Texture.
    auto atlas = common->LoadAsset("atlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->TypeName(), "Texture");
    auto sprite = common->LoadAsset<engine::Sprite>("atlas");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 8, 8}));
    EXPECT_EQ(common->LoadAsset("atlas"), atlas);  // loaded once
    EXPECT_FALSE(common->LoadAsset("Missing"));
    // The name exists but no asset of this type does, so the result is null rather than an object
    // of another type.
    EXPECT_FALSE(common->LoadAsset<engine::AudioClip>("atlas"));
    EXPECT_EQ(common->LoadAllAssets().size(), 3u);
    EXPECT_EQ(common->LoadAllAssets(engine::TypeRegistry::Of<engine::Sprite>()),
              (std::vector<std::shared_ptr<engine::Asset>>{sprite}));
    EXPECT_GT(common->GetRuntimeMemorySize(), 0);

    auto text = AssetBundle::LoadFromFile(Out("resourcesmanifest"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->LoadAsset<engine::TextAsset>("ResourcesManifest")->text(),
              "key\tPath\nloginwindow\tloginwindow\n");

    auto login = AssetBundle::LoadFromFile(Out("loginwindow"));
    ASSERT_TRUE(login);
    auto tmpl = login->LoadAsset<engine::Template>("LoginWindow");
    ASSERT_TRUE(tmpl);
    engine::GameObject* go = engine::Instantiate(tmpl.get());
    // The clone is named after the template file; the "Login" inside the file does not show.
    EXPECT_EQ(go->name(), "LoginWindow(Clone)");
    EXPECT_TRUE(go->transform()->Find("Button"));
    // Counts the bundles this test opened: ui/common, resourcesmanifest and loginwindow.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 3u);
}

// One picture file gives both a Texture and a Sprite that covers it. The PNG lists its top row
// first (10, 20, 30), while the texture data starts with the bottom row (40, 50, 60).
TEST_F(BundleTest, APictureTravelsInABundleWithItsPixels) {
    Source("ui/dot.png", testsupport::MakePng(1, 2, {10, 20, 30, 255, 40, 50, 60, 255}));
    Source("bundles.json", R"({"bundles": [{"name": "pictures", "files": ["ui/dot.png"]}]})");
    Build();
    auto bundle = AssetBundle::LoadFromFile(Out("pictures"));
    ASSERT_TRUE(bundle);
    auto texture = bundle->LoadAsset<engine::Texture>("dot");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetRawTextureData(), (std::vector<uint8_t>{40, 50, 60, 255, 10, 20, 30, 255}));  // bottom row first
    auto sprite = bundle->LoadAsset<engine::Sprite>("dot");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 1, 2}));
    bundle->Unload(true);
}

TEST_F(BundleTest, ManifestGivesDependenciesAndContentHashes) {
    Build();
    auto bundle = AssetBundle::LoadFromFile(Out("StreamingAssets"));
    ASSERT_TRUE(bundle);
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::c_AssetName);
    ASSERT_TRUE(manifest);
    bundle->Unload(false);  // the manifest outlives its bundle
    ASSERT_FALSE(manifest->IsDestroyed());

    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"ui/common", "loginwindow", "shop", "resourcesmanifest"}));
    EXPECT_EQ(manifest->GetDirectDependencies("shop"), (std::vector<std::string>{"loginwindow", "ui/common"}));
    // The direct and the indirect path to ui/common are merged, so it appears once.
    EXPECT_EQ(manifest->GetAllDependencies("shop"), (std::vector<std::string>{"loginwindow", "ui/common"}));
    EXPECT_EQ(manifest->GetAllDependencies("loginwindow"), (std::vector<std::string>{"ui/common"}));
    EXPECT_TRUE(manifest->GetDirectDependencies("ui/common").empty());
    // An unknown name gives an empty list or an invalid hash instead of an error.
    EXPECT_TRUE(manifest->GetAllDependencies("nosuch").empty());
    EXPECT_FALSE(manifest->GetAssetBundleHash("nosuch").isValid());

    for (const std::string name : {"ui/common", "loginwindow", "shop", "resourcesmanifest"}) {
        auto bytes = engine::ReadWholeFile(Out(name));
        ASSERT_TRUE(bytes);
        const engine::Hash128 h = manifest->GetAssetBundleHash(name);
        // The last 16 bytes of a bundle file are the hash of everything before them. The manifest
        // must carry that same value, so it can be compared with a file without opening the
        // bundle.
        EXPECT_EQ(h, engine::Hash128::Compute(std::string_view(*bytes).substr(0, bytes->size() - 16))) << name;
        EXPECT_EQ(h.ToString().size(), 32u);
        EXPECT_EQ(engine::Hash128::Parse(h.ToString()), h);
        auto b = AssetBundle::LoadFromFile(Out(name));
        EXPECT_EQ(b->contentHash(), h);
    }
}

// The hashes come in manifest order, so index 2 is shop, the only bundle whose file is edited. The
// other three must keep their hashes, or unchanged bundles would look new.
TEST_F(BundleTest, RebuildChangesOnlyTheHashOfTheChangedBundle) {
    auto hashes = [&] {
        Build();
        auto b = AssetBundle::LoadFromFile(Out("StreamingAssets"));
        auto m = b->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
        // Closes the bundle so that the next call can open StreamingAssets again, while the
        // manifest read below stays usable.
        b->Unload(false);
        std::vector<std::string> out;
        for (const auto& n : m->GetAllAssetBundles()) out.push_back(m->GetAssetBundleHash(n).ToString());
        return out;
    };
    const auto first = hashes();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(hashes(), first);  // the build is reproducible
    Source("ui/Shop.template", R"({"name": "Shop", "layer": 5})");
    const auto second = hashes();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], first[0]);
    EXPECT_EQ(second[1], first[1]);
    EXPECT_NE(second[2], first[2]);
    EXPECT_EQ(second[3], first[3]);
}

// The path is taken by value because the coroutine outlives the call that starts it; a reference
// to the temporary made by Out would dangle at the first resume. The vector behind steps must
// outlive the coroutine for the same reason.
engine::Routine OpenAndLoad(const std::string path, std::vector<std::string>* steps) {
    auto open = AssetBundle::LoadFromFileAsync(path);
    co_await open;
    auto bundle = open->assetBundle();
    steps->push_back("open@" + std::to_string(engine::Time::frameCount));
    // Both loads are requested before either is awaited, so they run side by side.
    auto load = bundle->LoadAssetAsync("LoginWindow", engine::TypeRegistry::Of<engine::Template>());
    auto all = bundle->LoadAllAssetsAsync();
    co_await load;
    co_await all;
    auto tmpl = std::dynamic_pointer_cast<engine::Template>(load->asset());
    steps->push_back(engine::Instantiate(tmpl.get())->name() + "@" + std::to_string(engine::Time::frameCount));
    steps->push_back("all=" + std::to_string(all->allAssets().size()));
    // A file that cannot be opened still completes its request; the failure shows as a null bundle
    // and one logged error.
    auto missing = AssetBundle::LoadFromFileAsync(path + ".missing");
    co_await missing;
    steps->push_back(missing->assetBundle() ? "missing opened" : "missing null");
}

TEST_F(BundleTest, AsyncOpenAndLoadCompleteInLaterFrames) {
    Build();
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> steps;
    testsupport::LogCapture log;
    host->StartCoroutine(OpenAndLoad(Out("loginwindow"), &steps));
    // StartCoroutine returns at the first co_await, and the bundle is not open yet either: the
    // work is done in later frames.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    engine::Engine::RunFrames(6, 0.1f);
    EXPECT_EQ(steps, (std::vector<std::string>{"open@2", "LoginWindow(Clone)@4", "all=1", "missing null"}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Runs once for each argument of Unload. In both passes the bundle itself is destroyed, forgets
// its asset names and drops off the list of open bundles; only the fate of the loaded atlas
// differs.
TEST_F(BundleTest, UnloadClosesTheBundleAndDestroysItsAssetsOnlyWhenAsked) {
    Build();
    for (bool withObjects : {false, true}) {
        auto bundle = AssetBundle::LoadFromFile(Out("ui/common"));
        ASSERT_TRUE(bundle);
        auto atlas = bundle->LoadAsset("atlas");
        // The shared_ptr keeps the memory either way, so the test asks a Ref instead, which turns
        // false once the asset counts as destroyed.
        engine::Ref<engine::Asset> handle(atlas);
        bundle->Unload(withObjects);
        EXPECT_TRUE(bundle->IsDestroyed());
        EXPECT_EQ(bundle->GetRuntimeMemorySize(), 0);
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_TRUE(bundle->GetAllAssetNames().empty());
        EXPECT_EQ(static_cast<bool>(handle), !withObjects) << withObjects;
        // Starts after Unload, so the single error counted is the one from loading out of a closed
        // bundle.
        testsupport::LogCapture log;
        EXPECT_FALSE(bundle->LoadAsset("atlas"));
        EXPECT_EQ(log.Errors().size(), 1u);
        bundle->Unload(true);  // a second close does nothing
        engine::Resources::UnloadUnusedAssets();
    }
}

// The second open fails because the name is taken, and reports it instead of handing back the
// first bundle. After an Unload, even one that spares the assets, the name is free again.
TEST_F(BundleTest, ABundleOfTheSameNameCannotBeOpenedTwice) {
    Build();
    auto first = AssetBundle::LoadFromFile(Out("shop"));
    ASSERT_TRUE(first);
    testsupport::LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(Out("shop")));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("already loaded"), std::string::npos);
    first->Unload(false);
    EXPECT_TRUE(AssetBundle::LoadFromFile(Out("shop")));
}

// Paths into the application package, written with or without a slash after the exclamation mark,
// are both served from the streaming assets folder.
TEST_F(BundleTest, PackagePathOpensFromTheStreamingFolder) {
    auto r = engine::BundleBuilder::Build(m_src, engine::Application::streamingAssetsPath());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(AssetBundle::LoadFromFile(engine::Application::dataPath() + "!assets/shop"));
    EXPECT_TRUE(AssetBundle::LoadFromFile(engine::Application::dataPath() + "!/assets/ui/common"));
}

TEST_F(BundleTest, TruncatedOrCorruptFileIsRefusedAndNothingIsLoaded) {
    Build();
    const std::string good = *engine::ReadWholeFile(Out("ui/common"));
    // Flipping one bit with XOR guarantees that the byte differs from the good one, whatever its
    // value.
    auto flip = [&](size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x40);
        return s;
    };
    std::string version2 = good;
    // The format version follows the 8-byte signature, lowest byte first, so index 8 alone turns
    // version 1 into 2.
    version2[8] = 2;
    // Cuts and flips are placed by the layout: the last 16 bytes are the hash, so size - 3 hits
    // the hash and size - 20 the payload in front of it. A cut of 30 bytes removes the hash and 14
    // payload bytes. Each case must be refused for its own reason, not merely refused.
    struct Case {
        std::string name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"empty", "", "not a bundle file"},
        {"magic only", good.substr(0, 8), "too short"},
        {"cut in the index", good.substr(0, 40), "truncated"},
        {"cut in the payloads", good.substr(0, good.size() - 30), "truncated"},
        {"one byte short", good.substr(0, good.size() - 1), "truncated"},
        {"payload byte flipped", flip(good.size() - 20), "corrupt"},
        {"hash byte flipped", flip(good.size() - 3), "corrupt"},
        {"bad signature", flip(0), "not a bundle file"},
        {"other version", version2, "unsupported bundle format version 2"},
        {"trailing bytes", good + "xyz", "unexpected bytes"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine::WriteFileAtomic(Out("bad"), c.bytes));
        testsupport::LogCapture log;
        EXPECT_FALSE(AssetBundle::LoadFromFile(Out("bad"))) << c.name;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes)) << c.name;
        // One error from the file and one from memory. The file load ran first, so entry 0 is the
        // one that names the path.
        ASSERT_EQ(log.Errors().size(), 2u) << c.name;
        EXPECT_NE(log.Errors()[0].find("cannot load " + Out("bad") + ": "), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(c.says), std::string::npos) << c.name << ": " << log.Errors()[0];
        // A refused bundle must leave neither itself nor an asset registered, or a later open of
        // the good file could fail.
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty()) << c.name;
        EXPECT_TRUE(engine::Resources::Internal_LoadedAssets().empty()) << c.name;
    }
    testsupport::LogCapture log;
    EXPECT_FALSE(AssetBundle::LoadFromFile(Out("no-such-file")));
    EXPECT_NE(log.Errors().at(0).find("cannot be opened"), std::string::npos);
    EXPECT_TRUE(AssetBundle::LoadFromFile(Out("ui/common")));  // nothing was left half open
}

// Little-endian pieces of a hand-made bundle file.
std::string u32(uint32_t v) {
    std::string s;
    // Takes the lowest byte first: 900 is 0x384 and becomes 84 03 00 00.
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}
std::string u64(uint64_t v) { return u32(static_cast<uint32_t>(v)) + u32(static_cast<uint32_t>(v >> 32)); }
// A string is stored as its byte length followed by its bytes, with no terminator.
std::string text(const std::string& s) { return u32(static_cast<uint32_t>(s.size())) + s; }
// Adds the content hash, so that only the size field can be at fault.
std::string sealed(std::string body) {
    const engine::Hash128 h = engine::Hash128::Compute(body);
    return body + std::string(reinterpret_cast<const char*>(h.bytes.data()), 16);
}

// The layout built here is signature, version, bundle name, asset count, then for each asset its
// name, type and payload size, then all payloads in a row and the hash. One size field lies in
// each case, while the hash is valid, so the decoder has to catch the size itself.
TEST(BundleFile, SizeFieldPastTheEndIsRefusedBeforeAllocating) {
    const std::string head = std::string(engine::AssetBundleFile::kMagic, 8) + u32(1);
    const std::string entry = text("a") + text("TextAsset");
    // Sizes fail in two ways. 0xFFFFFFF0 and 1 << 40 are over a fixed cap; 900 and 200 MiB are
    // under it but exceed what the file still holds. In the last case the first payload takes
    // "ok", which leaves "rest", 4 bytes, for a second one that claims 100.
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"bundle name length near 4 GiB", sealed(head + u32(0xFFFFFFF0u) + "x"), "over the cap"},
        {"bundle name length past the end", sealed(head + u32(900) + "short"), "past the end of the file"},
        {"asset count past the end", sealed(head + text("b") + u32(60000) + entry + u64(0)), "does not fit"},
        {"asset name length past the end", sealed(head + text("b") + u32(1) + u32(1000) + std::string(20, 'a')),
         "asset 0 name length 1000 is past the end"},
        {"payload size over the cap", sealed(head + text("b") + u32(1) + entry + u64(uint64_t{1} << 40)),
         "over the cap"},
        {"payload size past the end", sealed(head + text("b") + u32(1) + entry + u64(200u << 20) + "tiny"),
         "past the end of the file"},
        {"second payload past the end",
         sealed(head + text("b") + u32(2) + entry + u64(2) + entry + u64(100) + "okrest"), "past the end"},
    };
    for (const auto& c : cases) {
        // Decode reports by exception, while LoadFromMemory turns the same fault into null and one
        // log entry. An exception of another type would escape the handler and fail the test.
        try {
            engine::AssetBundleFile::Decode(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::BundleFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
        testsupport::LogCapture log;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes)) << c.name;
        EXPECT_EQ(log.Errors().size(), 1u) << c.name;
    }
    // The same layout with honest sizes opens.
    auto ok = AssetBundle::LoadFromMemory(sealed(head + text("b") + u32(1) + entry + u64(2) + "hi"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->LoadAsset<engine::TextAsset>("a")->text(), "hi");
}

// Covers an empty payload and a name used by two assets of different types, both of which are
// legal.
TEST(BundleFile, EncodeAndDecodeAgree) {
    const std::vector<engine::AssetSource> assets = {
        {"TextAsset", "one", "first"}, {"TextAsset", "two", ""}, {"Sprite", "one", "{}"}};
    const std::string bytes = engine::AssetBundleFile::Encode("pack", assets);
    const engine::BundleFileIndex index = engine::AssetBundleFile::Decode(bytes);
    EXPECT_EQ(index.name, "pack");
    ASSERT_EQ(index.entries.size(), 3u);
    for (size_t i = 0; i < assets.size(); ++i) {
        EXPECT_EQ(index.entries[i].name, assets[i].name);
        EXPECT_EQ(index.entries[i].type, assets[i].type);
        // The offset counts from the start of the file, so it can index the encoded bytes
        // directly.
        EXPECT_EQ(bytes.substr(index.entries[i].offset, index.entries[i].size), assets[i].payload);
    }
    // Neither a bundle nor an asset may have an empty name.
    EXPECT_THROW(engine::AssetBundleFile::Encode("", assets), engine::BundleFormatError);
    EXPECT_THROW(engine::AssetBundleFile::Encode("pack", {{"TextAsset", "", "x"}}), engine::BundleFormatError);
}

// Every case must fail before the first write: the output folder may not even exist afterwards. In
// the cycle case bundle d is left out of the message because it neither belongs to the cycle nor
// depends on it. "ui" and "UI" clash because names are compared in lower case, and "ui" with
// "ui/common" because one path cannot be both file and folder.
TEST_F(BundleTest, BuilderRefusesBadDescriptionsAndWritesNothing) {
    struct Case {
        const char* name;
        std::string description;
        const char* says;
    } cases[] = {
        {"not JSON", "{", "not a JSON object"},
        {"no bundles", "{}", "\"bundles\" must be an array"},
        {"typo", R"({"bundles": [{"name": "a", "dependences": []}]})", "unknown member \"dependences\""},
        {"unknown dependency", R"({"bundles": [{"name": "a", "dependencies": ["b"]}]})", "unknown bundle b"},
        {"self dependency", R"({"bundles": [{"name": "a", "dependencies": ["a"]}]})", "depends on itself"},
        {"cycle",
         R"({"bundles": [{"name": "a", "dependencies": ["b"]}, {"name": "b", "dependencies": ["c"]},
                         {"name": "c", "dependencies": ["a"]}, {"name": "d"}]})",
         "dependency cycle (bundles in or behind it: a, b, c)"},
        {"same name twice", R"({"bundles": [{"name": "ui"}, {"name": "UI"}]})", "used twice"},
        {"name as folder", R"({"bundles": [{"name": "ui"}, {"name": "ui/common"}]})", "folder named like bundle ui"},
        {"name leaving the output", R"({"bundles": [{"name": "../evil"}]})", "not a plain relative path"},
        {"absolute manifest", R"({"manifest": "/tmp/m", "bundles": []})", "not a plain relative path"},
        {"file leaving the source", R"({"bundles": [{"name": "a", "files": ["../secret.txt"]}]})",
         "not a plain relative path"},
        {"missing file", R"({"bundles": [{"name": "a", "files": ["ui/Nothing.template"]}]})", "cannot be read"},
        {"file of no asset kind", R"({"bundles": [{"name": "a", "files": ["ui/picture.gif"]}]})", "no asset kind"},
        {"bad picture", R"({"bundles": [{"name": "a", "files": ["ui/picture.png"]}]})", "not a PNG image"},
        {"file in two bundles",
         R"({"bundles": [{"name": "a", "files": ["ui/Shop.template"]}, {"name": "b", "files": ["ui/Shop.template"]}]})",
         "already in bundle a"},
        {"bad record", R"({"bundles": [{"name": "a", "files": ["ui/bad.asset"]}]})", "\"width\" must be an integer"},
        {"bad template", R"({"bundles": [{"name": "a", "files": ["ui/bad.template"]}]})", "not valid JSON"},
    };
    // These files have to exist, or their cases would stop at "cannot be read" before reaching the
    // check they are about.
    Source("ui/picture.gif", "gif");
    Source("ui/picture.png", "png");
    Source("ui/bad.asset", R"({"assets": [{"type": "Texture", "values": {"width": "wide"}}]})");
    Source("ui/bad.template", "{oops");
    for (const auto& c : cases) {
        // Replaces the description written by SetUp; the rest of the source tree stays the same
        // for all cases.
        Source("bundles.json", c.description);
        auto r = engine::BundleBuilder::Build(m_src, m_out);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
        EXPECT_TRUE(r.written.empty()) << c.name;
        EXPECT_FALSE(fs::exists(m_out)) << c.name;
    }
}

TEST_F(BundleTest, ManifestPayloadThatBreaksItsRulesIsRefused) {
    // A valid hash, so that the dependency cases fail on their dependencies and not on the hash.
    const std::string h = engine::Hash128::Compute("x").ToString();
    struct Case {
        const char* name;
        std::string payload;
        const char* says;
    } cases[] = {
        {"no list", "{}", "\"bundles\" array"},
        {"bad hash", R"({"bundles": [{"name": "a", "hash": "null"}]})", "no valid hash"},
        {"unknown dependency", R"({"bundles": [{"name": "a", "hash": ")" + h + R"(", "dependencies": ["z"]}]})",
         "unknown bundle z"},
        {"cycle",
         R"({"bundles": [{"name": "a", "hash": ")" + h + R"(", "dependencies": ["b"]},
                         {"name": "b", "hash": ")" + h + R"(", "dependencies": ["a"]}]})",
         "dependency cycle"},
    };
    for (const auto& c : cases) {
        // Encode stores the payload without looking into it, so the bundle opens normally. The
        // manifest's rules are checked only when the asset is loaded, which then gives null and
        // one error.
        auto bytes = engine::AssetBundleFile::Encode("StreamingAssets", {{"AssetBundleManifest", "AssetBundleManifest", c.payload}});
        auto bundle = AssetBundle::LoadFromMemory(bytes);
        ASSERT_TRUE(bundle);
        testsupport::LogCapture log;
        EXPECT_FALSE(bundle->LoadAsset("AssetBundleManifest")) << c.name;
        ASSERT_EQ(log.Errors().size(), 1u) << c.name;
        EXPECT_NE(log.Errors()[0].find(c.says), std::string::npos) << c.name << ": " << log.Errors()[0];
        // All cases use the same bundle name, so the next one could not open without this.
        bundle->Unload(true);
    }
}

TEST(Hash128, TextFormIs32HexDigitsAndParsesBack) {
    // Fixed values pin the algorithm itself. A change to it would still pass the round trips
    // below, but the hashes in bundles already built would no longer match.
    EXPECT_EQ(engine::Hash128::Compute("").ToString(), "6c62272e07bb014262b821756295c58d");
    EXPECT_EQ(engine::Hash128::Compute("a").ToString(), "d228cb696f1a8caf78912b704e4a8964");
    const engine::Hash128 h = engine::Hash128::Compute("bundle bytes");
    EXPECT_EQ(engine::Hash128::Parse(h.ToString()), h);
    std::string upper = h.ToString();
    // The cast to unsigned char is needed because toupper is undefined for negative values, and
    // char may be signed.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(engine::Hash128::Parse(upper), h);
    // Besides plain non-hashes: one digit short, one character too long, and the right length with
    // a last character that is not a hex digit.
    for (const char* bad : {"null", "", "6c62272e07bb014262b821756295c58", "6c62272e07bb014262b821756295c58dz",
                            "6c62272e07bb014262b821756295c58g"}) {
        EXPECT_FALSE(engine::Hash128::Parse(bad).isValid()) << bad;
        EXPECT_FALSE(engine::Hash128::Parse(bad) == h) << bad;
    }
}

}  // namespace

// The stream cannot know which 16 bytes are the seal until the input ends, so the result may not
// depend on how the input was cut. The text has 66 bytes and the seal brings it to 82: pieces of
// 40 split the seal 14 to 2, and pieces of 17 split it 2 to 14.
TEST(Hash128, SealedBytesGivenInAnyPiecesCheckAsAWhole) {
    std::string bytes = "payload of a bundle, long enough to cross the seal in several ways";
    const engine::Hash128 h = engine::Hash128::Compute(bytes);
    bytes.append(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
    // Piece sizes below, at and above the 16-byte seal, and one byte at a time.
    for (size_t piece : {size_t{1}, size_t{5}, size_t{15}, size_t{16}, size_t{17}, size_t{40}, bytes.size()}) {
        engine::Hash128::SealedStream whole, broken;
        for (size_t at = 0; at < bytes.size(); at += piece) whole.Update(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(whole.Sealed(), h) << piece;
        EXPECT_EQ(whole.size(), bytes.size());
        std::string flipped = bytes;
        // Changes a byte of the text, not of the seal, so the computed hash no longer matches the
        // one at the end.
        flipped[3] ^= 1;
        for (size_t at = 0; at < flipped.size(); at += piece) broken.Update(std::string_view(flipped).substr(at, piece));
        EXPECT_FALSE(broken.Sealed().isValid()) << piece;
    }
    engine::Hash128::SealedStream tooShort;
    // One byte fewer than a seal, so there is nothing to compare and the result must be invalid.
    tooShort.Update(std::string(15, 'x'));
    EXPECT_FALSE(tooShort.Sealed().isValid());
}
