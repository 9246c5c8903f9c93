/*
 * Runs the region step, the server step, the server-list service and the controller that holds the
 * flow against local peers for HTTP, geolocation and UDP echo. The region step downloads a table,
 * picks a row by country, continent or ping, and leaves the row and the address that worked in
 * manager variables; the server step reads that row, downloads the server list it points to and
 * picks a server for this version and channel. Much of this code keeps static state, so the
 * fixture resets it before and after each test. Replies arrive in real time while time-outs count
 * frame time, so the tests wait by pumping frames.
 */
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FlowFixture.h"
#include "app/DataGenerateManager.h"
#include "assets/AssetsSetup.h"
#include "netfw/PingEcho.h"
#include "netfw/PingProbeManager.h"
#include "netfw/flow/DownloadRegionServerListFlowItem.h"
#include "netfw/flow/GamePrepareFlowController.h"
#include "netfw/flow/SelectNetworkController.h"
#include "netfw/flow/SelectServerFlowItem.h"
#include "netfw/flow/SelectSeverController.h"
#include "support/HttpTestPeer.h"
#include "support/SourceTree.h"
#include "support/peers/UdpEchoPeer.h"

namespace {

using Region = DownloadRegionServerListFlowItem;
using Errors = std::vector<std::optional<std::string>>;

// The country code and continent columns are arrays, with '|' between the entries of a cell. These
// three lines hold no data row, so on their own they make an empty table.
const char* c_regionHead =
    "id\tDescription\tClientHotUpdateURL\tSelectServerURL\tCountryCode\tSpecialServerHost\tContinentName\r\n"
    "type\tString\tString\tString\tStringArray\tString\tStringArray\r\n"
    "default\tnull\tnull\tnull\tnull\tnull\tnull\r\n";

// Frames of 2 ms: real echoes and HTTP replies get time to arrive within the
// probes' virtual time-outs.
bool Pump(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    // The bound is real time, while each pass gives the engine 2 ms of frame time and sleeps at
    // least 0.3 ms. Frame time can so run at most about 6.7 times as fast as the clock: a time-out
    // of 1 s still leaves some 0.15 s for a real reply.
    const auto end = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the first frame, so one that already holds costs no frame at
    // all.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::RunFrame(0.002f);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

}  // namespace

class RegionServer : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The project's own resource folder is used here, so country lookups and the fallback
        // server row come from the shipped tables. Tests that need other tables call UseResources
        // and Initialize again.
        UseResources(testsupport::SourcePath("res"));
        ResourceManager::Initialize(AssetsLoadType::Resources, true);
        AssetsSetup::Install();
        ResetStatics();
        // Pings go by UDP echo, which a local peer can answer on a port of its choice; ICMP would
        // leave the tests to the rights and network of the machine.
        PingEcho::s_preferIcmp = false;
        geo.SetReply({500, "down", "text/plain"});
    }
    void TearDown() override {
        ResetStatics();
        // Puts back ICMP and the standard echo port 7, which tests here replace with the peer's
        // port.
        PingEcho::s_preferIcmp = true;
        PingEcho::s_udpEchoPort = 7;
        FlowFixture::TearDown();
    }
    // Called from both SetUp and TearDown. Anything static that a test here changes and that
    // outlives the fixture belongs in this list or in TearDown.
    static void ResetStatics() {
        Region::retryTimes = 0;
        Region::continentCountryTableDic.clear();
        // With no service address left, no location can be found until Locate() fills one in.
        IPGeolocationManager::s_serviceAddresses = {};
        PingProbeManager::isRunPingGetOptimalItem = false;
        SelectSeverController::ResetForTests();
        SelectNetworkController::ResetForTests();
        GamePrepareFlowController::ResetForTests();
        DataGenerateManager<SelectNetworkData>::ResetForTests();
    }
    // One geolocation service answers with this country.
    void Locate(const std::string& countryCode) {
        geo.SetReply({200, R"({"ip":{"ip":"203.0.113.9","country":"Somewhere","country_code":")" + countryCode + R"("}})",
                      "application/json"});
        std::string u = geo.url("/");
        // Just one slot gets an address and the others stay empty, so this peer alone decides the
        // location. The slash that url("/") leaves at the end is cut off.
        IPGeolocationManager::s_serviceAddresses[2] = u.substr(0, u.size() - 1);
    }
    // Registers, watches and configures the step before it runs, then waits for its first finish.
    // The step is returned so that a test can read its fields or run it again.
    std::shared_ptr<Region> RunRegion(const std::vector<std::string>& urls) {
        auto step = std::make_shared<Region>();
        manager.AddFlowItem(step);
        finished.Watch(*step);
        step->SetURLs(urls);
        manager.RunFlowItem<Region>();
        // EXPECT is needed here, because the fatal ASSERT forms work only in functions that return
        // void.
        EXPECT_TRUE(Pump([this] { return !finished.errors.empty(); }));
        return step;
    }
    // Two things can be missing: the variable itself, and the row inside it. Both give "(none)".
    std::string Chosen() const {
        auto row = manager.GetVariable<std::shared_ptr<GameServerAreaData>>(Region::P_GameServerAreaData);
        return row && *row ? (*row)->m_key : "(none)";
    }
    SimpleFlowManager manager;
    FinishLog finished;
    testsupport::HttpTestPeer geo;
};

// ---- region step

TEST_F(RegionServer, TheDevicesCountryCodeWinsOverGeolocation) {
    // The device says CN and the geolocation says FR, and each code is listed in a different row.
    // The chosen key therefore tells which of the two decided.
    engine::PlayerPrefs::SetString(Region::P_Country_Code, "CN");
    Locate("FR");
    ServeFile("r/GameServerAreaData.txt", std::string(c_regionHead) +
                                              "eu\tEurope\t\t\tFR|DE\teu.host\tEurope\r\n"
                                              "as\tAsia\t\t\tJP|CN|KR\tas.host\tAsia\r\n");
    auto step = RunRegion({server->Url() + "/r/GameServerAreaData.txt"});
    EXPECT_EQ(finished.errors, (Errors{std::nullopt}));
    EXPECT_EQ(Chosen(), "as");
    EXPECT_EQ(manager.GetVariable<std::string>(Region::P_GameServerAreaDataConfigURL),
              server->Url() + "/r/GameServerAreaData.txt");
    auto detail = manager.GetVariable<IPGeolocationDetail>(Region::P_IPGeolocationDetail);
    // The location is looked up and stored even though it did not decide the region.
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->country_code, std::optional<std::string>("FR"));
    // This flag follows the geolocation, which gave FR, and not the code set on the device.
    EXPECT_FALSE(step->IsChinaIP);
}

TEST_F(RegionServer, TheCountrysContinentPicksALaterRowWithoutPing) {
    testsupport::LogCapture log;
    // No row lists BR, so the country's continent, South America, is used. The first row is in
    // Europe; the second matches with the second entry of its continent cell.
    Locate("BR");
    ServeFile("GameServerAreaData.txt", std::string(c_regionHead) +
                                            "eu\tEurope\t\t\tFR|DE\teu.host\tEurope\r\n"
                                            "sa\tSouth\t\t\tAR\tsa.host\tNorth America|South America\r\n");
    RunRegion({server->Url() + "/GameServerAreaData.txt"});
    EXPECT_EQ(Chosen(), "sa");
    EXPECT_TRUE(log.Contains("根据大洲选定大区key：sa"));
    // The log shows that the ping stage was not entered, which the chosen row alone would not
    // prove.
    EXPECT_FALSE(log.Contains("使用ping选择大区"));
}

TEST_F(RegionServer, WithoutALocationTheBestPingChoosesTheFirstRowOfItsHost) {
    testsupport::LogCapture log;
    peers::UdpEchoPeer echo({{0, 0}});
    PingEcho::s_udpEchoPort = echo.port();
    const std::string host = peers::UdpEchoPeer::Address(0);
    // Row x has no host, and y and z share one. With no location to go by, only the ping can
    // decide; it finds a host, not a row, and the first row with that host wins, which is y.
    ServeFile("GameServerAreaData.txt", std::string(c_regionHead) + "x\tX\t\t\tUS\t\tAsia\r\n" + "y\tY\t\t\tUS\t" +
                                            host + "\tAsia\r\n" + "z\tZ\t\t\tUS\t" + host + "\tAsia\r\n");
    auto step = RunRegion({server->Url() + "/GameServerAreaData.txt"});
    EXPECT_EQ(finished.errors, (Errors{std::nullopt}));
    EXPECT_EQ(Chosen(), "y");
    EXPECT_FALSE(step->iPGeolocationDetail);
    EXPECT_EQ(Region::retryTimes, 0);
    EXPECT_TRUE(log.Contains("数据缺失，没有找到对应的大洲 countryCode："));
    // The count is of rows, including the one without a host and the two with the same one.
    EXPECT_TRUE(log.Contains("使用ping选择大区：3"));
    // Without a location the variable is not set at all, so a reader has to allow for its absence.
    EXPECT_FALSE(manager.GetVariable(Region::P_IPGeolocationDetail));
}

TEST_F(RegionServer, AddressesAreTriedInOrderUntilOneServesARegion) {
    testsupport::LogCapture log;
    Locate("CN");
    // This file downloads well but has no rows, which counts as a failed address just like a
    // missing file.
    ServeFile("empty.txt", c_regionHead);
    ServeFile("good.txt", std::string(c_regionHead) + "as\tAsia\t\t\tCN\tas.host\tAsia\r\n");
    const std::vector<std::string> urls = {server->Url() + "/missing.txt", server->Url() + "/empty.txt",
                                           server->Url() + "/good.txt"};
    auto step = RunRegion(urls);
    EXPECT_EQ(finished.errors, (Errors{std::nullopt}));
    EXPECT_EQ(manager.GetVariable<std::string>(Region::P_GameServerAreaDataConfigURL), urls[2]);
    EXPECT_TRUE(step->IsChinaIP);
    // Other errors may be logged on the way, so only the entries of failed attempts are collected.
    std::vector<std::string> attempts;
    for (const std::string& e : log.Errors())
        if (e.rfind("RunDownloadRegionServer url:", 0) == 0) attempts.push_back(e);
    // Two of the three addresses failed. The third served a region, so it leaves no such entry.
    ASSERT_EQ(attempts.size(), 2u);
    // The end of a download error comes from the HTTP side, so just its start is compared. The
    // text for an empty table is fixed and is compared whole.
    EXPECT_EQ(attempts[0].rfind("RunDownloadRegionServer url:" + urls[0] + "\n error:download fail! ", 0), 0u);
    EXPECT_EQ(attempts[1], "RunDownloadRegionServer url:" + urls[1] + "\n error:GameServerAreaData is Empty!");
    // Every address failing ends the step; a restart begins with the first again.
    finished.errors.clear();
    step->SetURLs(std::vector<std::string>{urls[0]});
    // The step is still the current one, so a second run has to be forced. The old result was
    // cleared above, or the wait would end at once.
    manager.RunFlowItem<Region>(true);
    ASSERT_TRUE(Pump([this] { return !finished.errors.empty(); }));
    // Failed addresses are logged one by one, but the step itself ends once, with a single general
    // error.
    EXPECT_EQ(finished.errors, (Errors{std::string("DownloadRegionServerList fail!")}));
}

TEST_F(RegionServer, ContinentLookupAndListHelpers) {
    EXPECT_EQ(Region::GetContinentByCountryCode("JP"), std::optional<std::string>("Asia"));
    EXPECT_EQ(Region::GetContinentByCountryCode("FR"), std::optional<std::string>("Europe"));
    // A code that the table does not know gives an empty result, not a default continent.
    EXPECT_FALSE(Region::GetContinentByCountryCode("XX"));
    EXPECT_FALSE(Region::ArrayContains({}, "a"));
    EXPECT_TRUE(Region::ArrayContains({"b", "a"}, "a"));
    // Whole entries are compared, so "a" is not found in "ab".
    EXPECT_FALSE(Region::ArrayContains({"ab"}, "a"));
}

// ---- server step

class ServerStep : public RegionServer {
protected:
    void SetUp() override {
        RegionServer::SetUp();
        app = App(false);
        // Only in release mode does the step download a list; in the developing mode used further
        // down it waits for a local hook.
        app->m_AppMode = AppMode::Release;
        step = std::make_shared<SelectServerFlowItem>();
        // A manager of its own keeps the server step apart from the region step's manager in the
        // base fixture.
        serverManager.AddFlowItem(step);
        finished.Watch(*step);
        // Keeps the key of the chosen row, or a marker for a null row, so that a test can compare
        // plain text.
        step->OnSelectServerCompleted.Add(this, [this](const SelectServerFlowItem::Row& r) { chosen = r ? r->m_key : "(null)"; });
        region = std::make_shared<GameServerAreaData>();
        region->m_SelectServerURL = server->Url() + "/servers.txt";
        // Stands in for the region step: the row that step would leave in a variable is put there
        // directly, with the address of the server list inside.
        serverManager.SetVariable(SelectServerFlowItem::P_GameServerAreaData, region);
    }
    // The parameter fills the Android column of s1. Its other two version columns always name the
    // running version, so a step that read the wrong column would keep s1 where it should be
    // dropped. Row s2 has the right version but another channel, so it is not picked in either
    // case.
    void ServeServers(const std::string& androidVersions) {
        ServeFile("servers.txt", "id\tserverIP\tdescription\tport\tandroidVersion\tiosVersion\tchannel\tstandaloneVersion\r\n"
                                 "type\tString\tString\tInt\tStringArray\tStringArray\tStringArray\tStringArray\r\n"
                                 "default\tnull\tnull\t0\tnull\tnull\tnull\tnull\r\n"
                                 "s1\t10.0.0.1\tone\t9001\t" + androidVersions + "\t" + ApplicationManager::Version() +
                                 "\tGameCenter\t" + ApplicationManager::Version() + "\r\n"
                                 "s2\t10.0.0.2\ttwo\t9002\t" + ApplicationManager::Version() + "\t\tOther\t\r\n");
    }
    void Run() {
        serverManager.RunFlowItem<SelectServerFlowItem>();
        ASSERT_TRUE(Pump([this] { return !finished.errors.empty(); }));
    }
    ApplicationManager* app = nullptr;
    SimpleFlowManager serverManager;
    std::shared_ptr<SelectServerFlowItem> step;
    std::shared_ptr<GameServerAreaData> region;
    std::string chosen;
};

TEST_F(ServerStep, ARowListingThisVersionAmongOthersIsKept) {
    // One matching entry in the version cell is enough; the 0.9 beside it does no harm.
    ServeServers("0.9|" + ApplicationManager::Version());
    Run();
    EXPECT_EQ(finished.errors, (Errors{std::nullopt}));
    EXPECT_EQ(chosen, "s1");
    EXPECT_EQ(server->Gets(), (std::vector<std::string>{"/servers.txt"}));
}

TEST_F(ServerStep, NoRowOfThisVersionFallsBackToTheShippedNetworkId) {
    testsupport::LogCapture log;
    ServeServers("0.9|0.8");
    Run();
    // No server fits, so the row comes from the shipped network table, by the channel's NetworkID.
    // Setting that to "1" below makes "1" the answer.
    EXPECT_EQ(chosen, "3");
    EXPECT_TRUE(log.Contains("选择服务器数目：0"));
    EXPECT_TRUE(log.Contains("没有合适的服务器！"));
    channel.values["NetworkID"] = "1";
    finished.errors.clear();
    // Forced, because the finished step is still the current one; without the flag nothing would
    // run and the wait would time out.
    serverManager.RunFlowItem<SelectServerFlowItem>(true);
    ASSERT_TRUE(Pump([this] { return !finished.errors.empty(); }));
    EXPECT_EQ(chosen, "1");
}

TEST_F(ServerStep, TenFailedDownloadsFallBack) {
    server->FailFile("/servers.txt", 500);
    Run();
    // The step itself repeats a failed download and gives up after ten requests. It then takes the
    // same fallback row as when no server fits.
    EXPECT_EQ(server->Gets().size(), 10u);
    EXPECT_EQ(chosen, "3");
}

TEST_F(ServerStep, OutsideReleaseTheLocalHookCompletes) {
    app->m_AppMode = AppMode::Developing;
    serverManager.RunFlowItem<SelectServerFlowItem>();
    EXPECT_TRUE(finished.errors.empty());  // no hook: the step stays running
    auto row = std::make_shared<SelectNetworkData>();
    row->m_key = "local";
    // The hook gets a function to call with the chosen row, and the step ends when that is called.
    // The row is captured by value, so the lambda keeps it alive.
    step->OnSelectServerLocal = [row](std::function<void(const SelectServerFlowItem::Row&)> complete) { complete(row); };
    serverManager.RunFlowItem<SelectServerFlowItem>(true);
    // The hook answers at once, so the step has finished before RunFlowItem returns and no frames
    // are pumped.
    EXPECT_EQ(chosen, "local");
    EXPECT_EQ(finished.errors, (Errors{std::nullopt}));
    // Covers both runs: outside release mode the server list is not requested, with or without a
    // hook.
    EXPECT_TRUE(server->Gets().empty());
}

// ---- server-list service

TEST_F(RegionServer, AFailingServerListIsAskedAgainAfterAPauseUntilItAnswers) {
    channel.values["SelectServerURL"] = server->Url();
    // The pause counts frame time, so the frames run below decide when the next post may go out.
    SelectNetworkController::s_retryDelay = 0.5f;
    server->SetPostReply("down", 500);
    std::vector<std::optional<std::string>> answers;
    SelectNetworkController::GetSupportServer(engine::RuntimePlatform::Android, "g1",
                                              [&](const std::optional<std::string>& a) { answers.push_back(a); });
    // A failed post is reported as an empty answer, and the loop goes on after it. The callback is
    // thus called once per attempt, not once per request.
    ASSERT_TRUE(Pump([&] { return answers.size() == 1; }));
    engine::Engine::RunFrames(10, 0.02f);  // 0.2 s: not yet time to post again
    EXPECT_EQ(server->Posts().size(), 1u);
    ASSERT_TRUE(Pump([&] { return answers.size() == 3; }));
    // The reply changes after the third failure and before the next post, so the fourth attempt is
    // the first to succeed.
    server->SetPostReply("SelectNetworkData=s1|s2&other=1");
    ASSERT_TRUE(Pump([&] { return answers.size() == 4; }));
    // From the good reply only the value of SelectNetworkData is handed on; the other field is
    // left out.
    EXPECT_EQ(answers, (Errors{std::nullopt, std::nullopt, std::nullopt, std::string("s1|s2")}));
    // A good answer ends the loop by itself. There are as many posts as answers, four.
    EXPECT_FALSE(SelectNetworkController::IsRequesting());
    auto posts = server->Posts();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].target, "/getServer");
    EXPECT_EQ(posts[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                   {"ClientVersion", ApplicationManager::Version()}, {"ClientPlatform", "Android"}, {"Group", "g1"}}));
}

TEST_F(RegionServer, StoppingTheLoopEndsThePostsAndNoAddressAnswersNone) {
    testsupport::LogCapture log;
    std::vector<std::optional<std::string>> answers;
    auto sink = [&](const std::optional<std::string>& a) { answers.push_back(a); };
    SelectNetworkController::GetAllSupportServers(sink);
    // With no address set the empty answer comes inside the call, and nothing is posted or
    // repeated.
    EXPECT_EQ(answers, (Errors{std::nullopt}));
    EXPECT_TRUE(log.Contains("URI is null!"));
    SelectNetworkController::SetURL(server->Url());
    SelectNetworkController::s_retryDelay = 0.1f;
    server->SetPostReply("down", 500);
    SelectNetworkController::GetAllSupportServers(sink);
    ASSERT_TRUE(Pump([&] { return answers.size() == 2; }));
    SelectNetworkController::SetIsRequesting(true);
    SelectNetworkController::SetIsRequesting(false);
    // The loop was switched off during its pause. These 20 frames make 0.4 s against a pause of
    // 0.1 s, so a loop still running would have posted again.
    engine::Engine::RunFrames(20, 0.02f);
    EXPECT_EQ(server->Posts().size(), 1u);
    EXPECT_EQ(server->Posts()[0].target, "/getAllServers");
    // The request for all servers carries no fields, unlike the one for supported servers, which
    // sends version, platform and group.
    EXPECT_TRUE(server->Posts()[0].fields.empty());
}

// ---- controller

TEST_F(RegionServer, TheTestSwitchWithoutAddressGivesOneEmptyAddress) {
    testsupport::LogCapture log;
    // The switch has to be set before Init, which decides there where the addresses come from. It
    // is kept in the player preferences as 1.
    GamePrepareFlowController::SetServerTestMode(true, "");
    GamePrepareFlowController::Init(std::vector<std::string>{"http://given/"});
    EXPECT_TRUE(log.Contains("GamePrepareFlowController test mode 获取的测试URL 为 null"));
    auto region = GamePrepareFlowController::FlowManager().GetFlowItem<Region>();
    ASSERT_TRUE(region);
    // The result is a list with one empty text, neither an empty list nor the address given to
    // Init.
    EXPECT_EQ(region->regionServerURLs, (std::optional<std::vector<std::string>>{{""}}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GamePrepareFlow_UseTestMode"), 1);
    // The four steps are the region, hot-update, preload and server steps.
    EXPECT_EQ(GamePrepareFlowController::FlowManager().allFlowItems.size(), 4u);
}

TEST_F(RegionServer, TheChannelsPathListReplacesTheGivenAddresses) {
    // The cell is split at '|' into three addresses that keep their order, and this order is the
    // one in which they are tried.
    channel.values["SelectNetworkPath"] = "http://a/t.txt|http://b/t.txt|http://c/t.txt";
    GamePrepareFlowController::SetServerTestMode(false, "http://unused/");
    GamePrepareFlowController::Init(std::vector<std::string>{"http://given/"});
    auto region = GamePrepareFlowController::FlowManager().GetFlowItem<Region>();
    EXPECT_EQ(region->regionServerURLs,
              (std::optional<std::vector<std::string>>{{"http://a/t.txt", "http://b/t.txt", "http://c/t.txt"}}));
    // The test address is stored although the switch is off, and it has no effect on the addresses
    // used.
    EXPECT_EQ(engine::PlayerPrefs::GetString("GamePrepareFlow_TestDownloadRegionURL"), "http://unused/");
}

TEST_F(RegionServer, TheControllerRunsTheRegionStepAndKeepsItsLocation) {
    Locate("CN");
    ServeFile("GameServerAreaData.txt", std::string(c_regionHead) + "as\tAsia\t\t\tCN\tas.host\tAsia\r\n");
    GamePrepareFlowController::Init(std::vector<std::string>{server->Url() + "/GameServerAreaData.txt"});
    GamePrepareFlowController::FlowManager().OnFinished.Add(
        this, [this](FlowItemBase*, const std::optional<std::string>& e) { finished.errors.push_back(e); });
    GamePrepareFlowController::Start<Region>();
    ASSERT_TRUE(Pump([this] { return !finished.errors.empty(); }));
    // The controller takes the flag and the location over from the step, so both can be read from
    // it after the step has finished.
    EXPECT_TRUE(GamePrepareFlowController::IsChinaIP);
    ASSERT_TRUE(GamePrepareFlowController::iPGeolocationDetail);
    EXPECT_EQ(GamePrepareFlowController::iPGeolocationDetail->ipv4, std::optional<std::string>("203.0.113.9"));
    // Runs the current step once more. The first entry stays in the list, so the wait is for two.
    GamePrepareFlowController::RetryCurrenStatus();
    ASSERT_TRUE(Pump([this] { return finished.errors.size() == 2; }));
}

TEST_F(RegionServer, AContinentTableWithACodeGivenTwiceKeepsTheEntriesBeforeIt) {
    testsupport::LogCapture log;
    const std::string res = engine::Application::root() + "/res-continents";
    // JP comes twice, first under Asia and then under Europe, and FR follows. Reading stops at the
    // repeat: JP keeps Asia, and FR never gets into the lookup.
    Write(res + "/Data/ContinentCountryTable.json",
          R"([{"continent_cname":"亚洲","continent_name":"Asia","country_cname":"日本","country_code":"JP","country_name":"Japan"},
              {"continent_cname":"欧洲","continent_name":"Europe","country_cname":"日本","country_code":"JP","country_name":"Japan"},
              {"continent_cname":"欧洲","continent_name":"Europe","country_cname":"法国","country_code":"FR","country_name":"France"}])");
    Write(res + "/ResourcesManifest.txt", "key\tPath\ncontinentcountrytable\tData/ContinentCountryTable\n");
    UseResources(res);
    // Initialize has run once in SetUp with the project's own resources and has to run again for
    // the new folder. The continent lookup is still empty at this point, so the first query below
    // reads the new table.
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    EXPECT_EQ(Region::GetContinentByCountryCode("JP"), std::optional<std::string>("Asia"));
    EXPECT_FALSE(Region::GetContinentByCountryCode("FR"));
    const auto errors = log.Errors();
    // One error comes from reading the table and one from the lookup of FR. A second read of the
    // table would have logged the repeated code again.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "ContinentCountryTable: country_code given twice: JP");
    EXPECT_EQ(errors[1], "数据缺失，没有找到对应的大洲 countryCode：FR");
}

TEST_F(RegionServer, TheWholeFlowRunsAgainstTheHttpPeerAndPicksAServer) {
    const std::string res = engine::Application::root() + "/res-flow";
    // The single row is marked not to load, so the preload step has nothing to do and finishes
    // within its start. The continent table is not needed either, since the region row lists JP
    // itself.
    Write(res + "/Data/PreloadResourcesData.txt",
          "id\tinstantiateNum\tdescription\tcreateInstanceActive\tResType\tUseLoad\r\n"
          "type\tInt\tString\tBool\tString\tBool\r\n"
          "default\t0\tnone\tfalse\tSceneObject\ttrue\r\n"
          "icon\t0\tnone\tfalse\tTexture2D\tfalse\r\n");
    Write(res + "/ResourcesManifest.txt", "key\tPath\npreloadresourcesdata\tData/PreloadResourcesData\n");
    UseResources(res);
    ResourceManager::Initialize(AssetsLoadType::Resources, true);
    ApplicationManager* app = App(false);
    app->m_AppMode = AppMode::Release;
    Locate("JP");
    const std::string version = ApplicationManager::Version();
    ServeFile("eu/servers.txt", "id\tserverIP\tdescription\tport\tandroidVersion\tiosVersion\tchannel\tstandaloneVersion\r\n"
                                "type\tString\tString\tInt\tStringArray\tStringArray\tStringArray\tStringArray\r\n"
                                "default\tnull\tnull\t0\tnull\tnull\tnull\tnull\r\n"
                                "jp1\t10.0.0.9\tTokyo\t9009\t" + version + "\tnull\tGameCenter\tnull\r\n");
    // The region row carries the address of the server list. That list sits in another folder, so
    // it can be found only through the row.
    ServeFile("regions/GameServerAreaData.txt",
              std::string(c_regionHead) + "as\tAsia\tnull\t" + server->Url() + "/eu/servers.txt\tJP\tas.host\tAsia\r\n");
    ServeFile("regions/HotUpdatePathData.txt", "id\tHotupdatePath\tDescription\r\ntype\tString\tString\r\n"
                                               "GameCenter\thttp://cdn/\tours\r\n");

    GamePrepareFlowController::Init(std::vector<std::string>{server->Url() + "/regions/GameServerAreaData.txt"});
    SimpleFlowManager& flow = GamePrepareFlowController::FlowManager();
    std::vector<std::string> ran;
    std::string picked;
    flow.GetFlowItem<SelectServerFlowItem>()->OnSelectServerCompleted.Add(
        this, [&](const SelectServerFlowItem::Row& r) { picked = r->m_serverIP + ":" + std::to_string(r->m_port); });
    // The host: the next step after each success.
    const std::vector<std::string> order = {"DownloadRegionServerListFlowItem", "HotupdateFlowItem",
                                            "PreLoadResFlowItem", "SelectServerFlowItem"};
    // Adding the finished step first makes the size of ran the index of the next one: after the
    // region step it is 1, and order[1] is the hot-update step. The entry has to be added before
    // the next run, because a step can finish inside RunFlowItem and call this handler again,
    // nested in itself. An error or the last step ends the chain.
    flow.OnFinished.Add(this, [&](FlowItemBase* step, const std::optional<std::string>& error) {
        ran.push_back(step->Name() + (error ? " " + *error : ""));
        if (error || ran.size() == order.size()) return;
        flow.RunFlowItem(order[ran.size()]);
    });
    GamePrepareFlowController::Start<DownloadRegionServerListFlowItem>();
    // A failed step is recorded as its name, a space and the error. Looking for the space ends the
    // wait at once, without running to the time limit.
    ASSERT_TRUE(Pump([&] { return ran.size() == order.size() || (!ran.empty() && ran.back().find(' ') != std::string::npos); }));
    EXPECT_EQ(ran, order);
    EXPECT_EQ(picked, "10.0.0.9:9009");
    // One request for each of the three steps that download, in the order of the flow; the preload
    // step reads local resources and makes none.
    EXPECT_EQ(server->Gets(), (std::vector<std::string>{"/regions/GameServerAreaData.txt",
                                                              "/regions/HotUpdatePathData.txt", "/eu/servers.txt"}));
}
