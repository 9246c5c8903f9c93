/*
 * Checks ping probes from a single request up to the choice of the best of several hosts. A
 * factory set in the fixture replaces real echoes with scripted ones, so running frames of 0.05 s
 * moves delays, time-outs and answers along without real waiting. Callbacks hand the reports and
 * statistics back to the tests, which must run enough frames before they look. The last test
 * removes the factory and sends real UDP echoes to a local peer. The echo settings are static, so
 * the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include <map>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "netfw/PingProbeManager.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/peers/UdpEchoPeer.h"

namespace {

// Echoes answered on the virtual clock: after `after` frames, with a time
// (-1: failed), per address.
struct Script {
    struct Host {
        // With 1, the first poll says not done and the second says done.
        int after = 1;
        std::vector<int> times;  // per request, in creation order
    };
    std::map<std::string, Host> hosts;
    // Requests created so far per address; it picks the next entry of times and lets a test see
    // when a request really starts.
    std::map<std::string, int> made;
};

// Counts its own polls, so the delay holds in frames only while the probe asks once per frame. The
// interface's method is const, hence the cast to advance the counter.
struct ScriptedEcho : IPingEcho {
    int frames = 0, after, t;
    ScriptedEcho(int a, int time) : after(a), t(time) {}
    bool isDone() const override { return const_cast<ScriptedEcho*>(this)->frames++ >= after; }
    int time() const override { return t; }
};

class Ping : public nettest::NetfwFixture {
protected:
    Script script;
    void SetUp() override {
        NetfwFixture::SetUp();
        PingProbeManager::isRunPingGetOptimalItem = false;
        PingEcho::s_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        // The factory captures this fixture, so TearDown has to remove it before the script goes
        // away.
        PingEcho::SetFactory([this](const std::string& ip) -> std::unique_ptr<IPingEcho> {
            // An address without a script gets a default entry: done after one frame, with time
            // -1.
            auto& h = script.hosts[ip];
            int i = script.made[ip]++;
            // Requests beyond the scripted times fail too, so {15} with four requests means one
            // pass and three failures.
            int t = i < static_cast<int>(h.times.size()) ? h.times[i] : -1;
            return std::make_unique<ScriptedEcho>(h.after, t);
        });
    }
    void TearDown() override {
        PingEcho::SetFactory(nullptr);
        PingEcho::s_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        PingEcho::s_preferIcmp = true;
        NetfwFixture::TearDown();
    }
    static void Frames(int n, float dt = 0.05f) { engine::Engine::RunFrames(n, dt); }
};

}  // namespace

TEST_F(Ping, ReportAndStatisticsOfOneHost) {
    // The failed second request counts as sent but stays out of the figures: min 10, max 30, and a
    // mean of (30 + 10 + 20) / 3 = 20.
    script.hosts["10.0.0.1"] = {1, {30, -1, 10, 20}};
    std::string report;
    PingStatistics st;
    ASSERT_TRUE(PingProbeManager::Ping("10.0.0.1", 2, 4, [&](const std::string& r, const PingStatistics& s) {
        report = r;
        st = s;
    }));
    ASSERT_NE(engine::GameObject::Find("[EnginePing]"), nullptr);
    // The probe's object has to survive a scene load, or a running ping would never report.
    EXPECT_TRUE(engine::GameObject::Find("[EnginePing]")->keptAcrossLoads());
    Frames(20);
    EXPECT_EQ(report,
              "Start Ping 10.0.0.1\nreturn:Success time:30\nreturn:TimeOut time:-1\nreturn:Success time:10\n"
              "return:Success time:20\nPing Times:4 Pass Times:3\nMin Ping:10ms Max Ping:30ms AVG:20\n");
    EXPECT_EQ(st.ip, "10.0.0.1");
    // The statistics' own text opens with the address and leaves out the line for each request.
    EXPECT_EQ(st.ToString(), "Ping:10.0.0.1\nPing Times:4 Pass Times:3\nMin Ping:10ms Max Ping:30ms AVG:20\n");
    Frames(12, 0.05f);  // destroyed 0.5 s after the last result
    engine::Engine::RunFrame(0.05f);
    EXPECT_EQ(engine::GameObject::Find("[EnginePing]"), nullptr);
}

TEST_F(Ping, UnresolvableHostGivesUnreachableAddressResults) {
    testsupport::LogCapture log;
    std::string report;
    PingStatistics st;
    // The .invalid domain is reserved and never resolves, so the probe fails at the name lookup
    // and no echo is needed.
    PingProbeManager::Ping("no-such-host.invalid", 1, 4, [&](const std::string& r, const PingStatistics& s) {
        report = r;
        st = s;
    });
    // Two frames are enough although the time-out is 1 s: a failed lookup is reported without
    // waiting for it.
    Frames(2);
    EXPECT_EQ(st.pingTimes, 4);
    EXPECT_EQ(st.pingPass, 0);
    // With no pass, the minimum stays at -1 while maximum and mean are 0; the report then leaves
    // out the min/max line.
    EXPECT_EQ(st.minPingTime, -1);
    EXPECT_EQ(st.maxPingTime, 0);
    EXPECT_EQ(st.averagePingTime, 0);
    EXPECT_EQ(report.find("Min Ping:"), std::string::npos);
    EXPECT_NE(report.find("return:UnreachableAddress time:-1"), std::string::npos);
    EXPECT_TRUE(log.Contains("no-such-host.invalid Dns.GetHostAddresses:"));
}

TEST_F(Ping, OfflineDeviceAndTimeOuts) {
    PingEcho::s_reachability = NetworkReachability::NotReachable;
    std::vector<PingResult> results;
    PingProbe::CreatePing("10.0.0.2", [&](const PingResult& r) { results.push_back(r); }, nullptr, 1, 2);
    Frames(10);
    ASSERT_EQ(results.size(), 2u);
    // Both requests still report, one result each, so a caller that counts results gets its full
    // number when offline.
    for (const auto& r : results) EXPECT_EQ(r.errorReason, ErrorReason::NetNotReachable);

    // Mobile data counts as connected, so the reason below is the time-out and not the network.
    PingEcho::s_reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    script.hosts["10.0.0.3"] = {1000, {}};  // never answers within the time-out
    results.clear();
    PingProbe::CreatePing("10.0.0.3", [&](const PingResult& r) { results.push_back(r); }, nullptr, 0.5f, 1);
    // Nine frames make 0.45 s, short of the 0.55 s limit; three more make 0.60 s and pass it.
    Frames(9);  // 0.05 s delay, then 0.5 s of waiting
    EXPECT_TRUE(results.empty());
    Frames(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].errorReason, ErrorReason::TimeOut);
}

TEST_F(Ping, ProbesThatCannotStartReportNothing) {
    testsupport::LogCapture log;
    // An empty host, a missing callback and a count below 1 each give a null probe and leave no
    // object in the scene.
    EXPECT_EQ(PingProbe::CreatePing("", [](const PingResult&) {}, nullptr, 1, 1), nullptr);
    EXPECT_EQ(PingProbe::CreatePing("h", nullptr, nullptr, 1, 1), nullptr);
    bool called = false;
    EXPECT_EQ(PingProbe::CreatePing("10.0.0.1", [&](const PingResult&) { called = true; }, nullptr, 1, 0), nullptr);
    EXPECT_TRUE(log.Contains("Ping runTimes cant < 1, now:0"));
    Frames(5);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::GameObject::Find("[EnginePing]"), nullptr);
}

TEST_F(Ping, RequestsStartFiftyMillisecondsApart) {
    script.hosts["10.0.0.4"] = {0, {1, 1, 1}};
    PingProbe* probe = PingProbe::CreatePing("10.0.0.4", [](const PingResult&) {}, nullptr, 2, 3);
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->pingRuntimeDatas.size(), 3u);
    // Request i waits 0.05 * (i + 1) seconds, so even the first one does not start at once.
    EXPECT_FLOAT_EQ(probe->pingRuntimeDatas[0]->delayStartTime, 0.05f);
    EXPECT_FLOAT_EQ(probe->pingRuntimeDatas[2]->delayStartTime, 0.15f);
    engine::Engine::RunFrame(0.05f);
    // The frame that brings the clock to 0.05 s creates no request yet; the next one creates the
    // first, and the second is still waiting.
    EXPECT_EQ(script.made["10.0.0.4"], 0);
    engine::Engine::RunFrame(0.05f);
    EXPECT_EQ(script.made["10.0.0.4"], 1);
}

TEST_F(Ping, Ipv6LiteralInEightGroups) {
    auto [ip, family] = PingProbe::ResolveHostNameToIP("::1");
    // The short form is written out in full, four digits to a group; an IPv4 literal comes back as
    // it is.
    EXPECT_EQ(ip, "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(family, "InterNetworkV6");
    EXPECT_EQ(PingProbe::ResolveHostNameToIP("127.0.0.1"), (std::pair<std::string, std::string>{"127.0.0.1", "InterNetwork"}));
}

TEST_F(Ping, BestHostByPassRateThenMean) {
    // Pass rates are 3/4, 1/4 and 2/4 with means of 80, 20 and 60. The second host is fastest but
    // passes less than half, so the third wins over the first by its mean.
    script.hosts["10.0.1.1"] = {1, {80, 80, 80, -1}};
    script.hosts["10.0.1.2"] = {1, {20, -1, -1, -1}};
    script.hosts["10.0.1.3"] = {1, {60, 60, -1, -1}};
    PingStatistics best;
    int calls = 0;
    PingProbeManager::PingGetOptimalItem({"10.0.1.1", "10.0.1.2", "10.0.1.3"}, [&](const PingStatistics& s) {
        best = s;
        ++calls;
    }, 2, 4);
    // A second search while one runs is ignored.
    PingProbeManager::PingGetOptimalItem({"10.0.1.2"}, [&](const PingStatistics&) { calls += 100; }, 2, 4);
    Frames(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(best.host, "10.0.1.3");
    EXPECT_FALSE(PingProbeManager::isRunPingGetOptimalItem);
}

TEST_F(Ping, SelectionTable) {
    auto st = [](const char* h, int times, int pass, int avg) {
        PingStatistics s;
        s.host = h;
        s.pingTimes = times;
        s.pingPass = pass;
        s.averagePingTime = avg;
        return s;
    };
    struct Case {
        std::vector<PingStatistics> list;
        std::string host;
    };
    // In the last row a has the best mean, 5, but passes 1 of 4; b and c both pass half, and c
    // wins with 40 against 90.
    const Case cases[] = {
        {{}, ""},
        {{st("a", 4, 0, 0)}, "a"},
        {{st("a", 4, 0, 0), st("b", 4, 1, 50)}, "a"},  // none passes half; a 0-pass first stays
        {{st("a", 4, 2, 50), st("b", 4, 2, 50)}, "a"},  // equal means keep the earlier
        {{st("a", 4, 1, 5), st("b", 4, 3, 90), st("c", 4, 4, 40)}, "c"},
    };
    for (const auto& c : cases) {
        // The mark shows that the callback runs even for an empty list, which hands over
        // statistics with an empty host.
        std::string got = "?";
        PingProbeManager::SelectPingResult(c.list, [&](const PingStatistics& s) { got = s.host; });
        EXPECT_EQ(got, c.host);
    }
}

TEST_F(Ping, EmptyHostInTheListDoesNotHangTheSearch) {
    testsupport::LogCapture log;
    script.hosts["10.0.2.1"] = {1, {15}};
    std::string best = "?";
    // No probe can start for the empty host, so the search must not wait for a result from it.
    PingProbeManager::PingGetOptimalItem({"", "10.0.2.1"}, [&](const PingStatistics& s) { best = s.host; }, 1, 1);
    Frames(10);
    EXPECT_EQ(best, "10.0.2.1");
    PingProbeManager::PingGetOptimalItem({}, [&](const PingStatistics& s) { best = s.host; }, 1, 1);
    // No frames run in between: for an empty list the callback comes before the call returns.
    EXPECT_EQ(best, "");
    EXPECT_TRUE(log.Contains("hostList is Empty!"));
}

TEST_F(Ping, UdpEchoPeersWithDelayAndLoss) {
    PingEcho::SetFactory(nullptr);
    PingEcho::s_preferIcmp = false;
    // One pair per address, delay and then loss in percent: no loss, total loss, and half lost.
    peers::UdpEchoPeer peer({{0, 0}, {0, 100}, {0, 50}});
    PingEcho::s_udpEchoPort = peer.port();
    std::map<std::string, PingStatistics> got;
    for (size_t i = 0; i < 3; ++i) {
        // Captured by value below, because the callback runs long after this loop pass has ended.
        std::string host = peers::UdpEchoPeer::Address(i);
        // The frames run far faster than real time: a long virtual time-out
        // leaves real echoes time to come back under load.
        PingProbeManager::Ping(host, 60.0f, 4, [&got, host](const std::string&, const PingStatistics& s) { got[host] = s; });
    }
    // Real echoes: frames run until every probe has reported.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return got.size() == 3; }, std::chrono::seconds(10)));
    EXPECT_EQ(got["127.0.0.2"].pingPass, 4);
    EXPECT_GE(got["127.0.0.2"].minPingTime, 0);
    EXPECT_EQ(got["127.0.0.3"].pingPass, 0);
    // Half of four requests is exactly two, so the peer's loss has to follow a fixed pattern and
    // not chance.
    EXPECT_EQ(got["127.0.0.4"].pingPass, 2);
    // The peer did receive the four requests of the host with total loss; only the answers were
    // held back.
    EXPECT_EQ(peer.Received(1), 4);
}
