// Tables by name and the typed row objects built from them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TextResources.h"
#include "app/DataGenerateManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// A generated row class of the shape the generator writes.
class LoginConfigDataGenerate : public DataGenerateBase {
public:
    std::string m_key;
    std::string m_name;
    int32_t m_speed = 0;
    std::vector<std::string> m_tags;

    // Fetches the table through the shared table cache, so loading a row may trigger a table load.
    // A missing key is reported by GetRowOrThrow, whose message names the key.
    void LoadData(const std::string& key) override {
        std::shared_ptr<DataTable> table = DataManager::GetData("LoginConfigData");
        Fill(GetRowOrThrow(*table, key), key);
    }
    // Works on a table handed in by the caller and leaves the table cache out of it.
    void LoadData(const DataTable& table, const std::string& key) override { Fill(table.at(key), key); }

private:
    // Shared by both ways of loading, so they cannot drift apart. An empty cell is not an error:
    // the name becomes empty text, and the speed comes from the default row of the table.
    void Fill(const SingleData& row, const std::string& key) {
        m_key = key;
        m_name = row.GetString("name").value_or("");
        m_speed = row.GetInt("speed");
        m_tags = row.GetStringArray("tags");
    }
};
MUSEUM_REGISTER_TYPE(LoginConfigDataGenerate, DataGenerateBase);

// Overrides nothing and its name lacks the Generate ending, so it shows how the base class behaves
// and how such a name is treated.
class PlainRow : public DataGenerateBase {};

using Rows = DataGenerateManager<LoginConfigDataGenerate>;

// Row b stands before row a so that table order differs from sorted order. Row a leaves speed
// empty to draw the default of 1, and its tags cell is the written form of an empty array.
const char* kLoginConfig =
    "id\tname\tspeed\ttags\r\n"
    "type\tString\tInt\tStringArray\r\n"
    "default\t\t1\r\n"
    "b\tBee\t2\tx|y\r\n"
    "a\tAnt\t\tNone\r\n";

// The row cache is static and would carry objects from one test into the next, so it is reset on
// both sides. The resource double is a member, which gives each test fresh texts and counters.
struct DataManagerTest : ::testing::Test {
    TextResources res;
    void SetUp() override {
        Rows::ResetForTests();
        res.texts["LoginConfigData"] = kLoginConfig;
    }
    void TearDown() override { Rows::ResetForTests(); }
};

}  // namespace

TEST_F(DataManagerTest, TablesAreLoadedOnceAndReloadedAfterCleanCache) {
    auto first = DataManager::GetData("LoginConfigData");
    EXPECT_EQ(first->m_tableName, "LoginConfigData");
    // The ids follow the lines of the text; sorting would put a first.
    EXPECT_EQ(first->TableIDs, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(DataManager::GetData("LoginConfigData"), first);
    EXPECT_EQ(res.loads["LoginConfigData"], 1);

    DataManager::CleanCache();
    EXPECT_EQ(res.releases["LoginConfigData"], 1);
    auto second = DataManager::GetData("LoginConfigData");
    // The first table is still held here, so its address cannot be reused and a different pointer
    // really means a new table.
    EXPECT_NE(second, first);
    EXPECT_EQ(res.loads["LoginConfigData"], 2);
    // The old table stays whole for whoever holds it.
    EXPECT_EQ(first->at("b").GetInt("speed"), 2);
}

TEST_F(DataManagerTest, MissingTableIsReportedAndRetried) {
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("GuideData"); }), "GetData Exception ->GuideData<- : Dont Find ->GuideData<-");
    res.texts["GuideData"] = "";
    // Empty text counts as not found. Nothing was obtained in either attempt, so there is nothing
    // to give back and the release list stays empty.
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("GuideData"); }), "GetData Exception ->GuideData<- : Dont Find ->GuideData<-");
    EXPECT_TRUE(res.releases.empty());

    // The name works as soon as the text exists, so an earlier failure is not remembered.
    res.texts["GuideData"] = "id\tstep\r\n1\tgo\r\n";
    EXPECT_EQ(DataManager::GetData("GuideData")->at("1").GetString("step"), "go");
}

TEST_F(DataManagerTest, BadTableIsNotCachedAndCachedTablesStay) {
    auto good = DataManager::GetData("LoginConfigData");
    // The header names two columns but the row has one cell, which makes the analysis fail after
    // the text was loaded.
    res.texts["Bad"] = "id\tname\r\n1\r\n";
    std::string message = ErrorOf([] { DataManager::GetData("Bad"); });
    EXPECT_TRUE(StartsWith(message, "GetData Exception ->Bad<- : DataTable Analysis Error: 错误位置：解析正文")) << message;
    // The reference the load took goes back, since nothing keeps the text.
    EXPECT_EQ(res.releases["Bad"], 1);
    // The second request loads again, since the failure was not cached. Each of the two loads is
    // paired with its own release.
    EXPECT_THROW(DataManager::GetData("Bad"), std::runtime_error);
    EXPECT_EQ(res.loads["Bad"], 2);
    EXPECT_EQ(DataManager::GetData("LoginConfigData"), good);

    // Bad still stands at two releases, so cleaning returns references for cached tables alone and
    // does not release the failed ones again.
    DataManager::CleanCache();
    EXPECT_EQ(res.releases["Bad"], 2);
    EXPECT_EQ(res.releases["LoginConfigData"], 1);
}

TEST_F(DataManagerTest, ExistenceComesFromTheManifest) {
    EXPECT_TRUE(DataManager::GetIsExistData("LoginConfigData"));
    EXPECT_FALSE(DataManager::GetIsExistData("Nope"));
    // With no provider registered, the existence question simply answers false, while a request
    // for the table throws.
    RegisterUpward<IResourceProvider>(nullptr);
    EXPECT_FALSE(DataManager::GetIsExistData("LoginConfigData"));
    EXPECT_THROW(DataManager::GetData("LoginConfigData"), std::runtime_error);
}

TEST_F(DataManagerTest, EditingToolOutsidePlayReadsTheBuiltInFile) {
    std::string root = engine::Application::root() + "/builtin";
    ASSERT_TRUE(engine::WriteFileAtomic(root + "/Data/GuideData.txt", "id\tstep\r\n1\tfrom file\r\n"));
    // These settings are shared by the whole process, so they are put aside here and written back
    // at the end of the test.
    std::string savedPath = engine::Application::builtinResourcesPath;
    auto savedPlatform = engine::Application::platform;
    engine::Application::builtinResourcesPath = root;
    engine::Application::platform = engine::RuntimePlatform::LinuxEditor;
    // Reading from the folder needs both an editor platform and a program that is not playing. The
    // path is the root, then Data, then the table name with .txt.
    engine::Application::isPlaying = false;

    EXPECT_EQ(DataManager::GetData("GuideData")->at("1").GetString("step"), "from file");
    EXPECT_EQ(res.loads["GuideData"], 0);
    // The provider does have this table, yet it is reported missing: in this mode the folder is
    // the one source and the provider is not asked.
    EXPECT_EQ(ErrorOf([] { DataManager::GetData("LoginConfigData"); }),
              "GetData Exception ->LoginConfigData<- : Dont Find ->LoginConfigData<-");

    engine::Application::isPlaying = true;
    // Drops the table that came from the file. Otherwise the next request would be answered from
    // the cache and would not show that play mode turns to the provider.
    DataManager::ResetForTests();
    EXPECT_THROW(DataManager::GetData("GuideData"), std::runtime_error);
    // The provider has no such text, so this counter records attempts and not successes.
    EXPECT_EQ(res.loads["GuideData"], 1);

    engine::Application::builtinResourcesPath = savedPath;
    engine::Application::platform = savedPlatform;
    engine::Application::isPlaying = false;
}

TEST_F(DataManagerTest, RowClassReadsTheTableNamedAfterIt) {
    // The table name is the class name without its Generate ending: LoginConfigDataGenerate reads
    // LoginConfigData. A name without that ending is used whole.
    EXPECT_EQ(Rows::DataName(), "LoginConfigData");
    EXPECT_EQ(DataGenerateManager<PlainRow>::DataName(), "PlainRow");

    auto b = Rows::GetData(std::string("b"));
    EXPECT_EQ(b->m_key, "b");
    EXPECT_EQ(b->m_name, "Bee");
    EXPECT_EQ(b->m_speed, 2);
    EXPECT_EQ(b->m_tags, (std::vector<std::string>{"x", "y"}));
    // The speed cell of row a is empty, so the value 1 comes from the default row.
    EXPECT_EQ(Rows::GetData(std::string("a"))->m_speed, 1);
    EXPECT_EQ(Rows::GetData(std::string("b")), b);
    EXPECT_TRUE(Rows::GetExistKey("a"));
    EXPECT_FALSE(Rows::GetExistKey("c"));
}

// A missing argument and an unknown key give different messages, and neither may leave a
// half-built object in the static containers.
TEST_F(DataManagerTest, RowErrorsCacheNothing) {
    EXPECT_EQ(ErrorOf([] { Rows::GetData(std::nullopt); }),
              "DataGenerateManager<LoginConfigDataGenerate> GetData key is Null !");
    EXPECT_EQ(ErrorOf([] { Rows::GetData(std::string("c")); }),
              "LoginConfigDataGenerate LoadData Exception Not Fond key ->c<-");
    EXPECT_TRUE(Rows::s_dict.empty());
    EXPECT_TRUE(Rows::s_ListData.empty());
}

TEST_F(DataManagerTest, RowObjectsOutliveTableCacheUntilFreeHeapMemory) {
    auto b = Rows::GetData(std::string("b"));
    DataManager::CleanCache();
    // Rows have a cache of their own. The same object comes back and the table is not loaded
    // again, even though the table cache was just emptied.
    EXPECT_EQ(Rows::GetData(std::string("b")), b);
    EXPECT_EQ(res.loads["LoginConfigData"], 1);

    // This event is what clears the row objects. Both caches are then empty, so the next request
    // loads the table a second time.
    GlobalEvent::DispatchEvent(MemoryEvent::FreeHeapMemory);
    EXPECT_TRUE(Rows::s_dict.empty());
    auto fresh = Rows::GetData(std::string("b"));
    EXPECT_NE(fresh, b);
    EXPECT_EQ(fresh->m_name, "Bee");
    EXPECT_EQ(res.loads["LoginConfigData"], 2);
}

TEST_F(DataManagerTest, AllDataIsRebuiltInTableOrder) {
    // Each call builds new row objects, so the pointers differ while the contents agree. Code that
    // needs a stable object has to ask for it by key.
    auto first = Rows::GetAllDataList();
    auto second = Rows::GetAllDataList();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(first[i], second[i]);
        EXPECT_EQ(first[i]->m_key, second[i]->m_key);
        EXPECT_EQ(first[i]->m_speed, second[i]->m_speed);
    }
    // The list keeps the order of the lines in the table, b before a.
    EXPECT_EQ(first[0]->m_key, "b");
    EXPECT_EQ(first[1]->m_key, "a");

    auto all = Rows::GetAllData();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(all.at("b"), second[0]);
    // The static list is replaced on each call and not extended: after repeated calls over two
    // rows it still holds two.
    EXPECT_EQ(Rows::s_ListData.size(), 2u);
}

TEST_F(DataManagerTest, RowsFromAGivenTable) {
    auto table = DataTable::Analysis("id\tname\tspeed\ttags\r\nz\tZed\t9\tq\r\n");
    LoginConfigDataGenerate row;
    // The key z does not occur in the fixture's text, so the values can only come from the table
    // passed in.
    row.LoadData(*table, "z");
    EXPECT_EQ(row.m_key, "z");
    EXPECT_EQ(row.m_speed, 9);

    testsupport::LogCapture log;
    PlainRow plain;
    // The base version loads nothing and does not throw; a class that forgets to override it is
    // noticed through this log entry.
    plain.LoadData(*table, "z");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"默认方法不能加载数据！"});
}
