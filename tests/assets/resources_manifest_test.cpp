/*
 * Follows the resource manifest, a tab-separated table from lower-case names to relative paths,
 * through its use, its reading and its generation. DataManager loads tables by name through
 * ResourceManager and gives the reference back when its cache is cleaned. The manifest is read at
 * the first lookup and not in Initialize, so tests can write their own after setup. Rows that
 * cannot be used are dropped with an error, while a manifest that cannot be parsed makes loads
 * raise. Generated text is parsed again with DataTable, so that writer and reader stay in step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "app/DataManager.h"
#include "app/StartupHooks.h"
#include "assets/AssetsSetup.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "assets/ResourcesManifestGenerator.h"
#include "engine/Application.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"

namespace {

using testsupport::LogCapture;

// ---- tables through the resource slots

class TableTexts : public AssetsFixture {
protected:
    // Install comes before the startup call, which goes through a slot that has to be filled
    // first. The arguments false and true select the Resources mode with the cache on.
    void SetUp() override {
        AssetsFixture::SetUp();
        UseResources(AssetsFixturePath("builtin"));
        AssetsSetup::Install();
        StartupHooks::ResourceManagerInitialize(false, true);
    }
};

TEST_F(TableTexts, DataManagerLoadsAShippedTableAndGivesItsTextBack) {
    ASSERT_EQ(ResourceManager::LoadType(), AssetsLoadType::Resources);
    auto table = DataManager::GetData("Items");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->TableIDs, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(table->GetLineFromKey("2")->GetInt("price"), 40);
    // The second request returns the same table from DataManager's own cache, so the text keeps a
    // single reference. CleanCache gives that one back and the count drops to 0.
    EXPECT_EQ(DataManager::GetData("Items"), table);
    EXPECT_EQ(Count("Data/Items.txt"), 1);
    EXPECT_TRUE(DataManager::GetIsExistData("ITEMS"));
    EXPECT_FALSE(DataManager::GetIsExistData("Nothing"));

    DataManager::CleanCache();
    EXPECT_EQ(Count("Data/Items.txt"), 0);
}

// Covers three ways to fail: a name the manifest lacks, a file without usable text, and an asset
// that is not text. None may leave a reference behind, since no table exists whose cleaning would
// return it.
TEST_F(TableTexts, TextsThatGiveNoTableHoldNoReference) {
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("Nothing"); }),
              "GetData Exception ->Nothing<- : RecourcesConfigManager can't find ->nothing<-");
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("Empty"); }), "GetData Exception ->Empty<- : Dont Find ->Empty<-");
    EXPECT_EQ(Count("Data/Empty.txt"), 0);
    ResourceManager::Load("icon");
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("icon"); }), "GetData Exception ->icon<- : Dont Find ->icon<-");
    // This one reference comes from the plain load of icon above, not from the failed table
    // request.
    EXPECT_EQ(Count("ui/icon.asset"), 1);
}

// The cache switch is off in this call, yet the cache is on, because bundle mode needs it.
TEST_F(TableTexts, StartupSlotChoosesTheBundleMode) {
    StartupHooks::ResourceManagerInitialize(true, false);
    EXPECT_EQ(ResourceManager::LoadType(), AssetsLoadType::AssetBundle);
    EXPECT_TRUE(ResourceManager::UseCache());
}

// ---- the manifest itself

class ManifestRows : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        m_res = engine::Application::root() + "/res";
        UseResources(m_res);
        Write(m_res + "/ui/icon.asset", R"({"assets": [{"type": "Texture", "values": {"width": 2, "height": 2}}]})");
        // There is no manifest in the folder at this point; each test writes one before its first
        // lookup.
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
    }
    std::string m_res;
};

TEST_F(ManifestRows, RowsThatCannotBeUsedAreDroppedWithAnError) {
    Write(m_res + "/ResourcesManifest.txt",
          "key\tPath\tNote\n"
          "icon\tui/icon.asset\t\n"
          "nopath\t\tx\n"
          "Upper\tui/icon.asset\t\n"
          "escape\t../secret.txt\t\n"
          "rooted\t/etc/passwd\t\n");
    LogCapture log;
    // This first lookup reads the manifest, so the capture has to be in place before it. Names are
    // lower-cased before the lookup, so a key such as "Upper" could never be found, and the last
    // two paths would lead out of the resource folder.
    EXPECT_TRUE(ResourceManager::GetResourceIsExist("icon"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "ResourcesManifest: row ->nopath<- dropped: it has no Path",
                                "ResourcesManifest: row ->Upper<- dropped: its key is not in lower case",
                                "ResourcesManifest: row ->escape<- dropped: its Path is not a plain relative path",
                                "ResourcesManifest: row ->rooted<- dropped: its Path is not a plain relative path",
                            }));
    // A dropped row behaves like a name that was never listed, and the good row beside it still
    // loads.
    for (const char* name : {"nopath", "upper", "escape", "rooted"}) {
        EXPECT_FALSE(ResourceManager::GetResourceIsExist(name)) << name;
        EXPECT_EQ(ErrorOf([&] { ResourceManager::Load(name); }),
                  std::string("RecourcesConfigManager can't find ->") + name + "<-");
    }
    EXPECT_TRUE(ResourceManager::Load("icon"));
}

// Without the column no row can give a path, so one error with the row count, here 1, stands for
// them all.
TEST_F(ManifestRows, ManifestWithoutAPathColumnKeepsNoRow) {
    Write(m_res + "/ResourcesManifest.txt", "key\tWhere\nicon\tui/icon.asset\n");
    LogCapture log;
    EXPECT_FALSE(ResourceManager::GetResourceIsExist("icon"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"ResourcesManifest: no \"Path\" column; its 1 rows are dropped"}));
}

TEST_F(ManifestRows, UnreadableManifestRaisesOnLoadAndAnswersFalseOnChecks) {
    struct Case {
        const char* text;  // null: no manifest file
        const char* cause;
    };
    // The second text has a row with one cell under two columns, and the third uses the same key
    // twice. Both fail as a whole table instead of losing single rows.
    const Case cases[] = {
        {nullptr, "the built-in text resource ResourcesManifest.txt is missing or empty"},
        {"key\tPath\nicon\n", "DataTable Analysis Error"},
        {"key\tPath\nicon\tui/icon.asset\nicon\tui/icon.asset\n", "DataTable Analysis Error"},
    };
    for (const Case& c : cases) {
        engine::Engine::Reset();  // forgets the text read before
        ResourceManager::ResetForTests();
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        std::filesystem::remove(m_res + "/ResourcesManifest.txt");
        if (c.text) Write(m_res + "/ResourcesManifest.txt", c.text);

        std::string error = ErrorOf([] { ResourceManager::Load("icon"); });
        // Searching backwards from position 0 matches only at the start, so this checks the
        // prefix; the cause follows somewhere after it.
        EXPECT_EQ(error.rfind("ResourcesConfigManager: cannot read ResourcesManifest\n", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        LogCapture log;
        // An existence check turns the same failure into false and one logged error, so callers
        // that merely ask need no handler.
        EXPECT_FALSE(ResourceManager::GetResourceIsExist("icon"));
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

// ---- the generator

class ManifestGenerator : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        m_res = engine::Application::root() + "/gen";
    }
    std::string m_res;
};

// Icon.asset and Icon.txt differ only in extension and give one row, under the .asset path. The
// .bin file is no known kind, and the old manifest in the folder must not list itself.
TEST_F(ManifestGenerator, ListsEveryResourceByItsLowerCasedFileName) {
    Write(m_res + "/ui/Icon.asset", R"({"assets": [{"type": "Texture", "values": {"width": 2, "height": 2}}]})");
    Write(m_res + "/ui/Icon.txt", "same resource path");
    Write(m_res + "/Data/Items.txt", "id\tname\n1\tbrush\n");
    Write(m_res + "/notes.bin", "no resource kind");
    Write(m_res + "/ResourcesManifest.txt", "stale");
    ASSERT_TRUE(ResourcesManifestGenerator::Write(m_res));

    auto table = DataTable::Analysis(*engine::ReadWholeFile(m_res + "/ResourcesManifest.txt"));
    // Rows follow the order of the paths and not of the keys: "Data/Items.txt" comes before
    // "ui/Icon.asset", so items precedes icon.
    EXPECT_EQ(table->TableIDs, (std::vector<std::string>{"items", "icon"}));
    EXPECT_EQ(*table->GetLineFromKey("icon")->GetString("Path"), "ui/Icon.asset");
    EXPECT_EQ(*table->GetLineFromKey("items")->GetString("Path"), "Data/Items.txt");

    UseResources(m_res);
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    ASSERT_TRUE(ResourceManager::Load("ICON"));
    EXPECT_EQ(ResourceManager::Load("icon")->TypeName(), "Texture");
}

// If the README at the top were listed too, both files would claim the key readme and the
// generator would refuse the folder.
TEST_F(ManifestGenerator, TheFolderReadmeIsNoResourceButOneBelowIs) {
    Write(m_res + "/README.md", "what lives here");
    Write(m_res + "/docs/README.md", "a text resource");
    Write(m_res + "/a.txt", "a");
    auto table = DataTable::Analysis(ResourcesManifestGenerator::Generate(m_res));
    EXPECT_EQ(table->TableIDs, (std::vector<std::string>{"a", "readme"}));
    EXPECT_EQ(*table->GetLineFromKey("readme")->GetString("Path"), "docs/README.md");
}

TEST_F(ManifestGenerator, RefusesNamesThatCannotBeRows) {
    struct Case {
        std::vector<const char*> files;
        const char* error;
    };
    // Keys drop the folder, the extension and the letter case, so a/Icon.txt and b/icon.json both
    // become icon. "Type" would become the key type, which is the title of one of the table's own
    // head rows.
    const Case cases[] = {
        {{"a/Icon.txt", "b/icon.json"}, "two resources are named ->icon<-: a/Icon.txt and b/icon.json"},
        {{"Data/Type.txt"}, "cannot list ->Data/Type.txt<-: its name is a table row title"},
        {{"Data/a\"b.txt"}, "cannot list ->Data/a\"b.txt<-: its path is not a plain table cell"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, gen0 to gen2, so files of an earlier case cannot cause
        // the error.
        const std::string folder = m_res + std::to_string(n++);
        for (const char* f : c.files) Write(folder + "/" + f, "x");
        EXPECT_EQ(ErrorOf([&] { ResourcesManifestGenerator::Generate(folder); }), c.error);
        EXPECT_FALSE(std::filesystem::exists(folder + "/ResourcesManifest.txt"));
    }
}

// A folder with a bundles.json is skipped together with its subfolders. Otherwise
// Bundles/Items.txt would clash with Data/Items.txt under the key items.
TEST_F(ManifestGenerator, LeavesOutFoldersOfBundleSources) {
    Write(m_res + "/Data/Items.txt", "id\tname\n");
    Write(m_res + "/Bundles/bundles.json", R"({"bundles": []})");
    Write(m_res + "/Bundles/Items.txt", "would clash");
    Write(m_res + "/Bundles/Sub/Other.txt", "below it too");
    EXPECT_EQ(ResourcesManifestGenerator::Generate(m_res), "key\tPath\r\ntype\r\nnote\r\ndefault\r\nitems\tData/Items.txt\r\n");
}

// Compares the full text, so adding, moving or renaming a shipped resource fails here until the
// manifest is generated again.
TEST_F(ManifestGenerator, ShippedManifestListsTheShippedResources) {
    const std::string res = testsupport::SourcePath("res");
    EXPECT_EQ(ResourcesManifestGenerator::Generate(res), *engine::ReadWholeFile(res + "/ResourcesManifest.txt"))
        << "run: resources_manifest res";
}

}  // namespace
