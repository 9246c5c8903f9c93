/*
 * Exercises a NetClientManager and the plugins hung on it, often over a loopback connection to a
 * JSON peer. In the connected cases the plugins are added before the client is initialised;
 * connection states, sends and receives then pass through their hooks, and a recording probe or
 * the plugins' own counters show what arrived. Results that cross the network are waited for,
 * since they come in on another thread. Timers are stepped by hand through ticks and Update calls,
 * and the ping cases swap static settings of PingEcho.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "NetfwFixture.h"
#include "app/ApplicationManager.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/NetClientManager.h"
#include "netfw/NetPlugins.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/peers/FwJsonPeer.h"
#include "support/peers/UdpEchoPeer.h"

using nettest::WaitUntil;

namespace {

// Hooks run on the transport's thread too: the record is locked.
struct Probe : NetPluginBase {
    int inits = 0;
    bool throwOnReceive = false;
    void Init(const std::vector<std::any>&) override { ++inits; }
    void OnReceiveMsg(const NetWorkMessage& m) override {
        // The throw comes before Note, so a failing probe leaves no trace in its own record.
        if (throwOnReceive) throw std::runtime_error("probe failed");
        Note("recv:" + m.m_MessageType);
    }
    void OnSendMsg(const std::string& t, const NetMessageData&) override { Note("send:" + t); }
    void OnConnectStateChange(NetworkState s) override { Note("state:" + std::to_string(int(s))); }
    // Hands out a copy taken under the lock, so a test can compare it while the transport's thread
    // goes on appending.
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }

private:
    void Note(std::string s) {
        std::lock_guard<std::mutex> g(m_lock);
        m_seen.push_back(std::move(s));
    }
    std::mutex m_lock;
    std::vector<std::string> m_seen;
};
// Plugins are found by their type, and a second AddPlugin of the same type returns the first one.
// A separate type is what lets two probes sit on one client.
struct Thrower : Probe {};

class Client : public nettest::NetfwFixture {
protected:
    peers::FwJsonPeer peer;
    NetClientManager client;
    void TearDown() override {
        // Runs before the base teardown, and for a second time in the test that disposes the
        // client itself, so Dispose has to bear repeating.
        client.Dispose();
        NetfwFixture::TearDown();
    }
    void Connect() {
        client.Init<JsonNetworkService>();
        client.SetServer("127.0.0.1", peer.port());
        client.Connect();
        // A failed ASSERT here leaves only this helper, not the calling test. Both ends are
        // awaited because the client may report a connection before the peer has registered it.
        ASSERT_TRUE(WaitUntil([&] { return client.IsConnect(); }));
        ASSERT_TRUE(WaitUntil([&] { return peer.Connected(); }));
    }
};

}  // namespace

namespace {
using NetStatisticsTest = nettest::NetfwFixture;
using PingNetPluginTest = nettest::NetfwFixture;
}  // namespace

TEST_F(Client, AddPluginOnceAndFanOutInOrder) {
    auto p = client.AddPlugin<Probe>();
    EXPECT_EQ(client.AddPlugin<Probe>(), p);
    EXPECT_EQ(p->inits, 1);
    EXPECT_EQ(p->s_network, &client);
    EXPECT_EQ(client.GetPlugin<Thrower>(), nullptr);
    Connect();
    client.SendMessage(std::string("Typed2Server"), NetMessageData::object());
    // This call gives the type in the MT field. The message reaches the peer, yet the send hook
    // records only the typed call, so it is missing from the expected list.
    client.SendMessage(NetMessageData{{"MT", "Plain2Server"}});
    ASSERT_TRUE(peer.WaitTexts(2));
    peer.SendRaw("{\"MT\":\"Back\"}&");
    ASSERT_TRUE(WaitUntil([&] { return p->Seen().size() >= 4; }));
    EXPECT_EQ(p->Seen(), (std::vector<std::string>{"state:1", "state:0", "send:Typed2Server", "recv:Back"}));
}

TEST_F(Client, AFailingPluginDoesNotStopTheOthers) {
    testsupport::LogCapture log;
    auto bad = client.AddPlugin<Thrower>();
    bad->throwOnReceive = true;
    auto good = client.AddPlugin<Probe>();
    client.Init<JsonNetworkService>();
    client.ReceviceMeaasge(NetWorkMessage{"X", 0, NetMessageData::object()});
    client.ReceviceMeaasge(NetWorkMessage{"", 0, NetMessageData::object()});
    EXPECT_EQ(good->Seen(), std::vector<std::string>{"recv:X"});
    // One error is the caught exception, the other the message with an empty type, which is
    // stopped before it reaches a plugin: the good probe holds recv:X alone.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find(".OnReceiveMsg \nprobe failed"), std::string::npos);
    EXPECT_EQ(log.Errors()[1], "ReceviceMeaasge m_MessageType is null !");
}

TEST_F(Client, WithoutLayerEverythingIsQuiet) {
    testsupport::LogCapture log;
    client.Connect();
    client.DisConnect();
    EXPECT_FALSE(client.IsConnect());
    EXPECT_FALSE(client.RemoteIPEndPort().valid());
    client.SendMessage(std::string("A"), NetMessageData::object());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"socket 未连接！"});
}

TEST_F(Client, DispatcherPluginPumpsOnTheFrameTick) {
    auto dispatcher = client.AddPlugin<MessageDispatcherNetPlugin>();
    auto stats = client.AddPlugin<StatisticalNetPlugin>();
    auto hb = client.AddPlugin<HeartBeatNetPlugin>();
    Connect();
    client.SendMessage(std::string("HB"), NetMessageData::object());
    ASSERT_TRUE(peer.WaitTexts(1));
    ASSERT_TRUE(WaitUntil([&] { return stats->statistics.PacketsReceived == 1; }));
    EXPECT_EQ(stats->statistics.PacketsSent, 1u);
    // The echoed heartbeat reaches the heartbeat plugin's own list too (the
    // plugins see a message one after another on the receive thread).
    EXPECT_TRUE(WaitUntil([&] { return hb->GetHeartBeatMessage(); }));
    EXPECT_FALSE(hb->GetHeartBeatMessage());
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    client.Dispose();
    ApplicationManager::s_OnApplicationUpdate.Invoke();  // unsubscribed: nothing runs on a dead client
}

TEST_F(Client, HeartBeatPluginSettingsAndWatchdog) {
    auto hb = client.AddPlugin<HeartBeatNetPlugin>(std::vector<std::any>{-5});
    EXPECT_EQ(hb->HeatBeatSendSpaceTime(), 3000);
    NetClientManager other;
    auto defaulted = other.AddPlugin<HeartBeatNetPlugin>();
    EXPECT_EQ(defaulted->HeatBeatSendSpaceTime(), 3000);
    auto custom = NetClientManager().AddPlugin<HeartBeatNetPlugin>(std::vector<std::any>{1000});
    EXPECT_EQ(custom->HeatBeatSendSpaceTime(), 1000);
    peer.SetHeartBeat(peers::FwJsonPeer::HeartBeat::Silent);
    Connect();
    // The ticks are made by hand, so no real time has to pass: the connection survives 27 of them
    // without an answer and falls on the 28th.
    for (int i = 0; i < 27; ++i) hb->loop().WatchdogTick();
    EXPECT_TRUE(client.IsConnect());
    hb->loop().WatchdogTick();
    EXPECT_FALSE(client.IsConnect());
}

TEST_F(Client, HeartBeatPluginSendsThroughThePlugins) {
    auto stats = client.AddPlugin<StatisticalNetPlugin>();
    auto hb = client.AddPlugin<HeartBeatNetPlugin>();
    Connect();
    // Thirteen send ticks produce a single heartbeat. It shows in the statistics plugin's count
    // because it goes out through the client and passes the other plugins' send hook.
    for (int i = 0; i < 13; ++i) hb->loop().SendTick();
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(stats->statistics.PacketsSent, 1u);
}

TEST_F(NetStatisticsTest, PercentResetAndText) {
    NetStatistics s;
    EXPECT_EQ(s.PacketLossPercent(), 0u);
    s.PacketsSent = 8;
    s.PacketLoss = 3;
    s.SequencedPacketLoss = 2;
    // 3 lost of 8 sent is 37.5 percent, cut down to 37. SequencedPacketLoss has no part in it.
    EXPECT_EQ(s.PacketLossPercent(), 37u);
    EXPECT_EQ(s.ToString(),
              "BytesReceived: 0\nPacketsReceived: 0\nBytesSent: 0\nPacketsSent: 8\nPacketLoss: 3\nPacketLossPercent: 37\n");
    s.Reset();
    EXPECT_EQ(s.PacketsSent, 0u);
    EXPECT_EQ(s.SequencedPacketLoss, 2u);
}

TEST_F(PingNetPluginTest, WithoutOwnerLogsAndOneEchoAtATime) {
    testsupport::LogCapture log;
    PingNetPlugin p;
    p.Update();
    EXPECT_TRUE(log.Contains("s_network is null"));

    // Finished as soon as it is made, so the echo itself never delays the next one and only the
    // plugin's interval can.
    struct Fake : IPingEcho {
        int* made;
        bool isDone() const override { return true; }
        int time() const override { return 12; }
    };
    int made = 0;
    // The factory is static and refers to a local of this test, so it has to be taken out again
    // before the test ends.
    PingEcho::SetFactory([&](const std::string&) {
        ++made;
        auto f = std::make_unique<Fake>();
        f->made = &made;
        return f;
    });
    NetClientManager client;
    client.Init<JsonNetworkService>();
    client.SetServer("127.0.0.1", 9);
    auto ping = client.AddPlugin<PingNetPlugin>();
    for (int i = 0; i < 10; ++i) client.Update(0.016f);  // no time passes: one echo only
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ping->Ping, 12);
    EXPECT_EQ(ping->remoteIPEndPort.address, "127.0.0.1");
    PingEcho::SetFactory(nullptr);
}

TEST_F(PingNetPluginTest, MeasuresTheServerRoundTripThroughTheEchoPeer) {
    peers::UdpEchoPeer peer({{30, 0}});
    PingEcho::s_preferIcmp = false;
    PingEcho::s_udpEchoPort = peer.port();
    NetClientManager client;
    client.Init<JsonNetworkService>();
    client.SetServer(peers::UdpEchoPeer::Address(0), 9);
    auto ping = client.AddPlugin<PingNetPlugin>();
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        client.Update(engine::Time::unscaledDeltaTime);
        return ping->Ping > 0;
    }));
    EXPECT_GE(ping->Ping, 30);
    EXPECT_EQ(peer.Received(0), 1);  // one echo at a time, one a second at most
    PingEcho::s_preferIcmp = true;
}
