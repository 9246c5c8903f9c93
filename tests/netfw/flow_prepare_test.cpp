/*
 * Exercises the step engine with a recording step, then the table parsing, and then the real
 * hot-update and preload steps. A manager finds its steps by name and remembers the current one; a
 * step reports its start and end through its own events and then the manager's, and the end
 * carries an optional error text. Input reaches the steps as manager variables, stored
 * preferences, files on a local HTTP server or tables in a resource folder, so the tests set these
 * up before the run. Results are collected by listeners that have to be attached before the run as
 * well, because some steps finish inside the call that starts them.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "NetfwFixture.h"
#include "app/DataGenerateManager.h"
#include "assets/AssetsSetup.h"
#include "netfw/flow/DataTableExtend.h"
#include "netfw/flow/HotUpdatePathData.h"
#include "netfw/flow/HotupdateFlowItem.h"
#include "netfw/flow/PreLoadResFlowItem.h"
#include "netfw/flow/SimpleFlowManager.h"

namespace {

// A step that records its operations and finishes when told.
class ProbeStep : public FlowItemBase {
public:
    // Not owned. It has to be set before the step runs, since both hooks use it unchecked; a probe
    // that is only registered may leave it null.
    std::vector<std::string>* journal = nullptr;

protected:
    // Records how many parameters came, not their values: {1, 2} gives "start 2".
    void OnFlowStart(const ObjectArray& paras) override {
        journal->push_back("start " + std::to_string(paras.size()));
    }
    void OnFlowFinished() override { journal->push_back("finished"); }
};

// Gives the engine tests a second step whose name differs from the probe's.
class OtherStep : public FlowItemBase {};

// Column names, types and defaults take the first three lines, so this table has two data rows.
// The other channel's row comes first, so a lookup that simply took the first row would be
// noticed.
const char* c_pathTable =
    "id\tHotupdatePath\tDescription\r\n"
    "type\tString\tString\r\n"
    "default\t\t\r\n"
    "Other\thttp://other/\tnot ours\r\n"
    "GameCenter\thttp://cdn/gc/\tours\r\n";

}  // namespace

// ---- flow engine

class Flow : public nettest::NetfwFixture {
protected:
    void SetUp() override {
        NetfwFixture::SetUp();
        step = std::make_shared<ProbeStep>();
        step->journal = &journal;
        manager.AddFlowItem(step);
        step->OnStart.Add(this, [this](FlowItemBase*) { journal.push_back("step OnStart"); });
        // A missing error is written as "-", which keeps success apart from an error with an empty
        // text.
        step->OnFinished.Add(this, [this](FlowItemBase*, const std::optional<std::string>& e) {
            journal.push_back("step OnFinished " + e.value_or("-"));
        });
        manager.OnStart.Add(this, [this](FlowItemBase*) { journal.push_back("manager OnStart"); });
        manager.OnFinished.Add(this, [this](FlowItemBase*, const std::optional<std::string>& e) {
            journal.push_back("manager OnFinished " + e.value_or("-"));
        });
    }
    SimpleFlowManager manager;
    std::shared_ptr<ProbeStep> step;
    std::vector<std::string> journal;
};

namespace {
using FlowTables = nettest::NetfwFixture;
}  // namespace

TEST_F(Flow, StartAndFinishRaiseTheStepsNotificationsBeforeTheManagers) {
    testsupport::LogCapture log;
    manager.RunFlowItem<ProbeStep>(false, {1, 2});
    step->Finish("bad");
    // The step's own hook runs before the listeners, at the start and at the end, so a subclass
    // has done its part by the time anyone is told.
    EXPECT_EQ(journal, (std::vector<std::string>{"start 2", "step OnStart", "manager OnStart", "finished",
                                                 "step OnFinished bad", "manager OnFinished bad"}));
    // The logged name is the bare class name, without the unnamed namespace around it. Lookups by
    // text such as "ProbeStep" depend on this.
    EXPECT_TRUE(log.Contains("FlowItemBase.start:ProbeStep"));
    EXPECT_TRUE(log.Contains("FlowItemBase.Finish:ProbeStep error:bad"));
    // Finishing does not clear the current step. That is why a later run of the same step needs
    // the force flag.
    EXPECT_EQ(manager.CurrentRunFlowItem, step);
    EXPECT_EQ(step->flowManager, &manager);
}

TEST_F(Flow, TheCurrentStepRunsAgainOnlyWhenForced) {
    manager.RunFlowItem("ProbeStep");
    step->Finish(std::nullopt);
    journal.clear();
    manager.RunFlowItem("ProbeStep");
    EXPECT_TRUE(journal.empty());
    manager.RunFlowItem(typeid(ProbeStep), true);
    EXPECT_EQ(journal.at(0), "start 0");
}

TEST_F(Flow, ADisabledStepOnlyFinishesWithoutError) {
    // Neither hook runs and no start is raised, yet the finish is. A host that starts the next
    // step on each finish therefore moves past a disabled one.
    step->Enable = false;
    manager.RunFlowItem("ProbeStep");
    EXPECT_EQ(journal, (std::vector<std::string>{"step OnFinished -", "manager OnFinished -"}));
}

TEST_F(Flow, UnknownStepIsLoggedAndAddingReplacesByName) {
    testsupport::LogCapture log;
    manager.RunFlowItem("Missing");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"No Flow Item：Missing"}));
    auto other = std::make_shared<OtherStep>();
    auto second = std::make_shared<ProbeStep>();
    // The second probe has the same name as the one from SetUp and takes its place; the other step
    // is new and is added beside it.
    manager.AddFlowItems({other, second});
    EXPECT_EQ(manager.GetFlowItem<ProbeStep>(), second);
    EXPECT_EQ(manager.GetFlowItem<OtherStep>(), other);
    manager.RemoveFlowItem("OtherStep");
    EXPECT_EQ(manager.GetFlowItem<OtherStep>(), nullptr);
}

TEST_F(Flow, VariablesAreTypedOnRead) {
    manager.SetVariable("a", std::string("x"));
    manager.SetVariable("a", std::string("y"));
    EXPECT_EQ(manager.GetVariable<std::string>("a"), "y");
    // A variable that exists with another type reads as empty, just like one that was never set;
    // nothing is converted and nothing is thrown.
    EXPECT_FALSE(manager.GetVariable<int>("a"));
    EXPECT_FALSE(manager.GetVariable<std::string>("b"));
    EXPECT_EQ(manager.GetVariable("b"), nullptr);
}

// ---- tables

TEST_F(FlowTables, ARowThatCannotBeReadStopsTheParseAfterTheRowsBeforeIt) {
    struct Numbered : DataGenerateBase {
        std::string m_key;
        int m_n = 0;
        // Runs once for each row key. For row c the number cell holds "letters", so GetInt throws
        // and the half-filled object does not reach the result.
        void LoadData(const DataTable& table, const std::string& key) override {
            m_key = key;
            m_n = GetRowOrThrow(table, key).GetInt("n");
        }
    };
    testsupport::LogCapture log;
    auto rows = DataTableExtend::GetTableDatas<Numbered>(
        "id\tn\r\ntype\tInt\r\ndefault\t0\r\na\t1\r\nb\t2\r\nc\tletters\r\nd\t4\r\n");
    // Rows a and b are read, c ends the parse, and d is lost although its own cells are good: 2
    // rows, not 3.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->m_key, "b");
    EXPECT_EQ(rows[1]->m_n, 2);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("表格数据解析错误：", 0), 0u);
    // The quote opened at the start is never closed, so this text has no rows to give. The caller
    // gets an empty list, not an exception.
    EXPECT_TRUE(DataTableExtend::GetTableDatas<HotUpdatePathData>("\"not\ta table").empty());
}

TEST_F(FlowTables, TheHotUpdateTableSitsBesideTheRegionTable) {
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> expected;
    };
    // The last segment of the path gives way to the table's file name, and a query or fragment is
    // dropped. With "/cfg/Region.txt?v=a/b" the slash inside the query must not count, so the
    // result ends in "/cfg/HotUpdatePathData.txt". A text with no host part and no slash before
    // the query has no folder to use and gives an error.
    const Case cases[] = {
        {"http://h:1/dir/GameServerAreaData.txt", "http://h:1/dir/HotUpdatePathData.txt"},
        {"http://h:1/dir/", "http://h:1/dir/HotUpdatePathData.txt"},
        {"http://h:1/", "http://h:1/HotUpdatePathData.txt"},
        {"http://h:1", "http://h:1/HotUpdatePathData.txt"},  // no path: not "http:/..."
        {"host/a.txt", "host/HotUpdatePathData.txt"},
        // A '/' in the query or fragment is not the path's: the path's last segment goes.
        {"http://h:1/cfg/Region.txt?v=a/b", "http://h:1/cfg/HotUpdatePathData.txt"},
        {"http://h:1/cfg/Region.txt#x/y", "http://h:1/cfg/HotUpdatePathData.txt"},
        {"http://h:1?v=a/b", "http://h:1/HotUpdatePathData.txt"},
        {"plain?v=a/b", std::nullopt},
        {"plainname", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(HotupdateFlowItem::HotUpdateConfigURL(c.url, error), c.expected) << c.url.value_or("(none)");
        // Exactly one of the two is filled: a result leaves the error text empty, and no result
        // comes with a reason.
        EXPECT_EQ(error.empty(), c.expected.has_value());
    }
}

// ---- hot-update step

class HotUpdateStep : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        step = std::make_shared<HotupdateFlowItem>();
        manager.AddFlowItem(step);
        finished.Watch(*step);
        step->OnHotUpdateStatus.Add(this, [this](const HotUpdateStatusInfo& i) { statuses.push_back(i.m_status); });
    }
    void Run(const std::string& regionUrl) {
        // The step gets the address of the region table, not of its own table, and derives the
        // second from the first.
        manager.SetVariable(HotupdateFlowItem::P_GameServerAreaDataConfigURL, regionUrl);
        manager.RunFlowItem<HotupdateFlowItem>();
        // This waits for the first entry, so it suits one run per test; a further run has to wait
        // for a higher count. A failed ASSERT leaves only this helper, and the test body goes on.
        ASSERT_TRUE(testsupport::PumpUntil([this] { return !finished.errors.empty(); }, std::chrono::seconds(20)));
    }
    SimpleFlowManager manager;
    std::shared_ptr<HotupdateFlowItem> step;
    FinishLog finished;
    std::vector<HotUpdateStatusEnum> statuses;
};

TEST_F(HotUpdateStep, WithoutBundlesTheChannelRowEndsInNoUpdate) {
    testsupport::LogCapture log;
    ServeFile("regions/HotUpdatePathData.txt", c_pathTable);
    Run(server->Url() + "/regions/GameServerAreaData.txt");
    EXPECT_EQ(finished.errors, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(statuses, (std::vector<HotUpdateStatusEnum>{HotUpdateStatusEnum::NoUpdate}));
    // The table is the only request. The row's download address is logged but not contacted,
    // because no bundles are in use.
    EXPECT_EQ(server->Gets(), (std::vector<std::string>{"/regions/HotUpdatePathData.txt"}));
    EXPECT_TRUE(log.Contains("Download HotUpdatePathData count:2"));
    EXPECT_TRUE(log.Contains("Start hotUpdate in Channel:GameCenter\nPath:http://cdn/gc/"));
}

TEST_F(HotUpdateStep, ARealUpdateFromTheChannelsPathSucceeds) {
    App(true);
    Ship(1, 0, {{"b1", "old"}});
    ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
    Serve(1, 1, {{"b1", "new"}});
    // The table below has a row for this channel only, with the local server as its path, so the
    // bundle can come from there only if the row was matched by channel name.
    channel.values["ChannelName"] = "Other";
    ServeFile("HotUpdatePathData.txt", std::string("id\tHotupdatePath\tDescription\r\ntype\tString\tString\r\n") +
                                           "Other\t" + server->Url() + "\tours\r\n");
    Run(server->Url());  // an address without a path
    EXPECT_EQ(finished.errors, (std::vector<std::optional<std::string>>{std::nullopt}));
    ASSERT_FALSE(statuses.empty());
    // Earlier entries report the stages of the update; the last one tells how it ended.
    EXPECT_EQ(statuses.back(), HotUpdateStatusEnum::UpdateSuccess);
    EXPECT_EQ(server->Gets().at(0), "/HotUpdatePathData.txt");
    EXPECT_EQ(BundleGets(), (std::vector<std::string>{"HotUpdatePathData.txt", "b1"}));
}

TEST_F(HotUpdateStep, AFailedUpdateFinishesWithItsStatusName) {
    App(true);
    Ship(1, 0, {{"b1", "old"}});
    ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
    // The server has nothing under this path, so the very first file of the update, the version
    // file, fails.
    engine::PlayerPrefs::SetString(HotupdateFlowItem::P_SelectHotUpdateTestPath, server->Url() + "/nothing");
    ServeFile("HotUpdatePathData.txt", c_pathTable);
    Run(server->Url() + "/GameServerAreaData.txt");
    ASSERT_EQ(finished.errors.size(), 1u);
    EXPECT_EQ(finished.errors[0], std::optional<std::string>("error:update failed! VersionFileDownLoadFail"));
    EXPECT_EQ(server->Gets().back(), "/nothing/Android/1.0/version");  // the test path won over the row
}

TEST_F(HotUpdateStep, FailuresBeforeTheUpdateFinishWithTheirTexts) {
    testsupport::LogCapture log;
    // No table on the server.
    Run(server->Url() + "/a/GameServerAreaData.txt");
    ASSERT_EQ(finished.errors.size(), 1u);
    // Only the start is compared, since the rest of the text comes from the failed download. rfind
    // with position 0 looks at the start alone, and 0 means it matched.
    EXPECT_EQ(finished.errors[0]->rfind("Download HotUpdatePathData failed :", 0), 0u);
    EXPECT_TRUE(log.Contains("下载数据失败URL:" + server->Url() + "/a/HotUpdatePathData.txt"));
    // No row of this channel, although a test path is set.
    engine::PlayerPrefs::SetString(HotupdateFlowItem::P_SelectHotUpdateTestPath, "http://test/");
    // The row is looked up before the test path counts, so a channel without a row fails even with
    // a test path set.
    channel.values["ChannelName"] = "Nobody";
    ServeFile("a/HotUpdatePathData.txt", c_pathTable);
    // The step is still the current one after its failure, so it has to be forced. The first error
    // stays in the log, hence the wait for two entries.
    manager.RunFlowItem<HotupdateFlowItem>(true);
    ASSERT_TRUE(testsupport::PumpUntil([this] { return finished.errors.size() == 2; }));
    EXPECT_EQ(finished.errors[1], std::optional<std::string>("No Channel in HotUpdatePathData Channel:Nobody"));
    // No address at all.
    manager.globalVariables.clear();
    manager.RunFlowItem<HotupdateFlowItem>(true);
    // No pumping is needed here: without an address the step fails before any download, inside the
    // call that starts it.
    EXPECT_EQ(finished.errors.back(), std::optional<std::string>("Parse URL failed :url is null"));
    EXPECT_TRUE(statuses.empty());
}

// ---- preload step

class PreloadStep : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        PreloadManager::ResetForTests();
        DataGenerateManager<PreloadResourcesDataGenerate>::ResetForTests();
        res = engine::Application::root() + "/res";
        Write(res + "/ui/icon.asset", R"({"assets": [{"type": "Texture", "values": {"width": 2, "height": 2}}]})");
        // The manifest maps a lower-case key to a path without its extension. It lists the preload
        // table although SetUp does not write that file, so a test that skips Table() meets an
        // entry with no file behind it.
        Write(res + "/ResourcesManifest.txt", "key\tPath\nicon\tui/icon\npreloadresourcesdata\tData/PreloadResourcesData\n");
        UseResources(res);
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        AssetsSetup::Install();
    }
    // The preload state is static and would reach the next test, so it is cleared here as well as
    // in SetUp.
    void TearDown() override {
        PreloadManager::ResetForTests();
        DataGenerateManager<PreloadResourcesDataGenerate>::ResetForTests();
        FlowFixture::TearDown();
    }
    // Writes names, types and defaults, then the given rows. Call it before the step runs, as the
    // table is read then.
    void Table(const std::string& rows) {
        Write(res + "/Data/PreloadResourcesData.txt",
              "id\tinstantiateNum\tdescription\tcreateInstanceActive\tResType\tUseLoad\r\n"
              "type\tInt\tString\tBool\tString\tBool\r\n"
              "default\t0\tnone\tfalse\tSceneObject\ttrue\r\n" + rows);
    }
    std::string res;
};

TEST_F(PreloadStep, NothingToLoadFinishesAtTheFirstReport) {
    // The row has UseLoad false and is left out, so the total is 0. The first report is then
    // already complete and comes before any frame has run.
    Table("icon\t0\t\tfalse\tTexture2D\tfalse\r\n");
    SimpleFlowManager manager;
    auto step = std::make_shared<PreLoadResFlowItem>();
    manager.AddFlowItem(step);
    FinishLog finished;
    finished.Watch(*step);
    std::vector<std::string> progress;
    step->OnPreLoadProgressCallBack.Add(this, [&](int c, int n, bool done) {
        progress.push_back(std::to_string(c) + "/" + std::to_string(n) + (done ? " done" : ""));
    });
    manager.RunFlowItem<PreLoadResFlowItem>();
    EXPECT_EQ(progress, (std::vector<std::string>{"0/0 done"}));
    EXPECT_EQ(finished.errors, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(PreloadStep, AMissingTableFinishesTheStepWithAnError) {
    // No "PreloadResourcesData" table written.
    testsupport::LogCapture log;
    SimpleFlowManager manager;
    auto step = std::make_shared<PreLoadResFlowItem>();
    manager.AddFlowItem(step);
    FinishLog finished;
    finished.Watch(*step);
    // The failure to read the table is turned into the step's error and does not leave the call as
    // an exception.
    EXPECT_NO_THROW(manager.RunFlowItem<PreLoadResFlowItem>());
    ASSERT_EQ(finished.errors.size(), 1u);
    ASSERT_TRUE(finished.errors[0]);
    EXPECT_EQ(finished.errors[0]->rfind("PreLoad failed :", 0), 0u);
    // It no longer listens: a late report finishes nothing twice.
    PreloadManager::progressCallBack.Invoke(0, 0);
    EXPECT_EQ(finished.errors.size(), 1u);
}

TEST_F(PreloadStep, ExtraRowsLoadFirstAndTheStepEndsWhenAllAreDone) {
    Table("icon\t0\t\tfalse\tTexture2D\ttrue\r\n");
    SimpleFlowManager manager;
    auto step = std::make_shared<PreLoadResFlowItem>();
    manager.AddFlowItem(step);
    auto extra = std::make_shared<PreloadResourcesDataGenerate>();
    extra->m_key = "icon";
    extra->m_ResType = ReloadResType::Texture2D;
    // These rows add to those of the table and have to be handed over before the run.
    step->AddOtherPreLoadResources({extra});
    FinishLog finished;
    finished.Watch(*step);
    std::vector<std::string> progress;
    step->OnPreLoadProgressCallBack.Add(this, [&](int c, int n, bool done) {
        progress.push_back(std::to_string(c) + "/" + std::to_string(n) + (done ? " done" : ""));
    });
    manager.RunFlowItem<PreLoadResFlowItem>();
    engine::Engine::RunFrames(4, 0.02f);
    // The same key comes once from the code and once from the table, and both count, which makes
    // the total 2.
    EXPECT_EQ(progress, (std::vector<std::string>{"1/2", "2/2 done"}));
    EXPECT_EQ(finished.errors.size(), 1u);
    // The step no longer listens once finished.
    PreloadManager::progressCallBack.Invoke(5, 5);
    EXPECT_EQ(progress.size(), 2u);
}
