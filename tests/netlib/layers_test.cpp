// Gzip, RC4 with its key derivation, the generator, statistics, the
// configuration and the ping and reconnect plugins.
#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "NetTestUtil.h"
#include "netlib/AutoReconnectPlugin.h"
#include "netlib/EndianBitConverter.h"
#include "netlib/FixRandom.h"
#include "netlib/MsgCompress.h"
#include "netlib/MsgEncryption.h"
#include "netlib/NetDebug.h"
#include "netlib/NetTime.h"
#include "netlib/PingPlugins.h"
#include "support/LogCapture.h"
#include "support/netlib_peer/NetlibPeer.h"

using namespace SimpleNetCore;
using Bytes = std::vector<uint8_t>;

namespace {

// Each direction is checked against NetlibPeer's own gzip as well as a round trip, because a
// mistake shared by Compress and Decompress would cancel out in the round trip.
TEST(MsgCompressGzip, RoundTripsAndRefusesBadOrOversizedInput) {
    MsgCompressGzip gz;
    EXPECT_TRUE(gz.Decompress(gz.Compress({})).empty());
    Bytes data(5000, 'a');
    Bytes z = gz.Compress(data);
    // Asserted rather than expected, as the next lines index into z. Ten bytes is the fixed part
    // of a gzip header, and 1F 8B is the magic number it opens with.
    ASSERT_GE(z.size(), 10u);
    EXPECT_EQ(z[0], 0x1F);
    EXPECT_EQ(z[1], 0x8B);
    EXPECT_EQ(gz.Decompress(z), data);
    EXPECT_EQ(netlibpeer::NetlibPeer::Gunzip(z), data);
    EXPECT_EQ(gz.Decompress(netlibpeer::NetlibPeer::Gzip(data)), data);
    EXPECT_THROW(gz.Decompress(Bytes{1, 2, 3, 4}), std::runtime_error);
    // Half a stream has a valid header but no end. It must throw, since returning the part
    // inflated so far would pass damaged data on as a whole message.
    EXPECT_THROW(gz.Decompress(Bytes(z.begin(), z.begin() + long(z.size() / 2))), std::runtime_error);
    // One byte over the limit, all zeros. Such input packs very small, so the refusal has to come
    // from the inflated size and not from the size of what was received.
    Bytes bomb = gz.Compress(Bytes(MsgCompressGzip::MaxInflatedSize + 1, 0));
    EXPECT_THROW(gz.Decompress(bomb), std::runtime_error);
}

TEST(FixRandom, WrapsInThirtyTwoBitsAndRangeDrawsNothingWhenEmpty) {
    FixRandom r(5);
    // An empty range returns its lower bound without advancing the generator. The seed is still 5
    // afterwards, and the exact value expected below depends on that.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Seed(), 5);
    // 5 * 1103515245 wraps to 1222608929; + 12345.
    EXPECT_EQ(r.GetFixRandom(), 1222621274);
    // The largest 32-bit seed makes the multiplication overflow at once. Results must still stay
    // from 0 up to, but not including, 2147483647.
    FixRandom big(2147483647);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = big.GetFixRandom();
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 2147483647);
    }
    // Equal seeds must give equal draws, so two parties that share a seed can stay in step.
    FixRandom a(99), b(99);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Range(0, 60), b.Range(0, 60));
}

TEST(MsgEncryptionRC4, IndexTravelsInClearAndTheReceiverTakesTheSendersKey) {
    MsgEncryptionRC4 layer;
    layer.Init(ByteOrder::BIG_ENDIAN_ORDER);
    auto sender = std::make_shared<Session>(1);
    auto receiver = std::make_shared<Session>(2);
    // The receiver starts with an index and key of its own. Decryption can only succeed below if
    // it drops 77 and uses the index found in the packet.
    receiver->SetAttribute(MsgEncryptionRC4::Key_Index, int32_t(77));
    receiver->SetAttribute(MsgEncryptionRC4::Key_Password, MsgEncryptionRC4::GetRandomKey(16, 77));
    Bytes plain = {'h', 'e', 'l', 'l', 'o'};
    Bytes wire = layer.Encryption(sender, plain);
    // Encryption leaves its index on the sender's session. The any_cast also pins the stored type,
    // as it throws for anything but int32_t.
    int32_t index = std::any_cast<int32_t>(sender->GetAttribute(MsgEncryptionRC4::Key_Index));
    EXPECT_GE(index, 1);
    EXPECT_LT(index, 999999);
    // The first four bytes are the index in big-endian order, unencrypted: index 1000 would travel
    // as 00 00 03 E8. Only the bytes after them are RC4 output, compared next with an independent
    // RC4 and key derivation.
    EXPECT_EQ(int32_t(uint32_t(wire[0]) << 24 | uint32_t(wire[1]) << 16 | uint32_t(wire[2]) << 8 | wire[3]), index);
    EXPECT_EQ(Bytes(wire.begin() + 4, wire.end()),
              netlibpeer::NetlibPeer::Rc4(netlibpeer::NetlibPeer::KeyFor(index), plain));
    EXPECT_EQ(layer.Decryption(receiver, wire), plain);
    EXPECT_EQ(std::any_cast<int32_t>(receiver->GetAttribute(MsgEncryptionRC4::Key_Index)), index);
    // The receiver now answers with the sender's index.
    Bytes back = layer.Encryption(receiver, plain);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 4), Bytes(wire.begin(), wire.begin() + 4));
    // Three bytes cannot hold the four-byte index, so the packet is refused before there is
    // anything to decrypt.
    EXPECT_THROW(layer.Decryption(receiver, Bytes{1, 2, 3}), std::out_of_range);
    // The key depends on length and index alone. That is why sending the index is enough for the
    // other side to build the same key.
    EXPECT_EQ(MsgEncryptionRC4::GetRandomKey(16, 5), MsgEncryptionRC4::GetRandomKey(16, 5));
}

TEST(NetStatistics, CountsByPropertyAndPrintsItsTexts) {
    auto s = std::make_shared<Session>(1);
    // Counting is off until OpenNetStatistics, so this packet must not show up in the totals: 10 +
    // 5 + 5 = 20 bytes in three packets received, 13 + 20 = 33 bytes in two sent. Only property 0
    // counts as data.
    s->StatisticReceivePackets(0, 10);
    EXPECT_EQ(s->statistics()->ReceiveAllPackets(), 0);  // off
    s->OpenNetStatistics(true);
    s->StatisticReceivePackets(0, 10);
    s->StatisticReceivePackets(1, 5);
    s->StatisticReceivePackets(2, 5);
    s->StatisticSendPackets(3, 13);
    s->StatisticSendPackets(0, 20);
    auto& st = *s->statistics();
    EXPECT_EQ(st.ReceiveAllPackets(), 3);
    EXPECT_EQ(st.ReceiveAllBytes(), 20);
    EXPECT_EQ(st.ReceiveHeatBeatPackets(), 1);
    EXPECT_EQ(st.SendPingBytes(), 13);
    EXPECT_EQ(st.ToString(),
              "ConnectTime:0001-01-01 00:00:00\nDisconnectTime:0001-01-01 00:00:00\nReceiveAllPackets:3\n"
              "ReceiveDataPackets:1\nReceiveAllBytes:20\nReceiveDataBytes:10\nSendAllPackets:2\nSendDataPackets:1\n"
              "SendAllBytes:33\nSendDataBytes:20");
    // 738885 days after 0001-01-01 is 2024-01-01, and 3661 seconds are 1 h 1 min 1 s. The LL
    // suffix matters, as the number of seconds does not fit in 32 bits.
    EXPECT_EQ(NetTime::Format(NetTime::TicksPerSecond * (86400LL * 738885 + 3661)), "2024-01-01 01:01:01");

    ClientNetStatistics c;
    c.MarkConnected(100 * NetTime::TicksPerSecond);
    EXPECT_EQ(c.AllNoConnnectTime(), 0);
    c.MarkDisconnect(200 * NetTime::TicksPerSecond);
    // Offline from second 200 to second 205 plus one tick; the text shows whole seconds, hence 5.
    // The first connect added nothing, having no disconnect before it.
    c.MarkConnected(205 * NetTime::TicksPerSecond + 1);
    c.AddDetail(s->statistics());
    EXPECT_EQ(c.ToString(),
              "ConnectTimes:2\nDisconnectTimes:1\nReceiveDataPackets:1\nSendDataPackets:1\nReceiveHeatBeatPackets:1\n"
              "SendHeatBeatPackets:0\nAllNoConnnectTime(s):5");
}

TEST(NetConfiguration, CompressorNamesPluginsAndCounters) {
    NetConfiguration cfg(nullptr);
    // Names are matched without regard to case. The error text for "ZiP" below shows the
    // lower-cased name.
    cfg.SetMsgCompress("GZIP");
    ASSERT_NE(cfg.GetSendCompressFunction(), nullptr);
    EXPECT_EQ(cfg.GetSendCompressFunction()->CompressTypeName(), "gzip");
    try {
        cfg.SetMsgCompress("ZiP");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No Compress compressTypeName：zip");
    }
    try {
        // The cast picks the overload that looks a compressor up by its type number instead of its
        // name.
        cfg.SetMsgCompress(uint8_t(3));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No Compress compressType：3");
    }
    EXPECT_THROW(cfg.AddPlugin(nullptr), std::invalid_argument);
    auto first = std::make_shared<DataTypeMsgProcessPlugin>();
    auto pong = std::make_shared<NetPongPlugin>();
    auto second = std::make_shared<DataTypeMsgProcessPlugin>();
    // first and second handle the same property, so second replaces first. The list holds two
    // plugins, not three, with the newcomer at the end.
    cfg.AddPlugin(first).AddPlugin(pong).AddPlugin(second);
    EXPECT_EQ(cfg.GetPlugin(0), second.get());
    ASSERT_EQ(cfg.GetNetMsgProcessPlugins().size(), 2u);
    EXPECT_EQ(cfg.GetNetMsgProcessPlugins().back(), second);
    Session s(1);
    EXPECT_EQ(s.AddSendCounter(), 1u);
    EXPECT_EQ(s.AddSendCounter(), 2u);
    EXPECT_EQ(s.ToString(), "ConnectionId:1");
}

// A client on a fake transport with multithreading disabled, so tests drive it by hand. Tests
// change cfg before they call Build. Members are destroyed in reverse order, so the log capture
// outlives the client, the configuration and the transport.
struct PluginHost : ::testing::Test {
    PluginHost() {
        NetDebug::UseEngineLog();
        transport = std::make_shared<nettest::FakeTransport>(false);
        cfg = ClientConfiguration::NewDefaultConfiguration(transport, std::make_shared<NetCustomSerializer>(), nullptr);
        cfg->DisableMultithreading();
    }
    ~PluginHost() override {
        // client is null when a test never called Build.
        if (client) client->Stop();
        NetDebug::UseDefaults();
    }
    void Build() {
        client = std::make_unique<NetworkClientManager>(cfg);
        client->Start();
    }
    testsupport::LogCapture log;
    std::shared_ptr<nettest::FakeTransport> transport;
    std::shared_ptr<ClientConfiguration> cfg;
    std::unique_ptr<NetworkClientManager> client;
};

TEST_F(PluginHost, PingTakesHalfTheRoundTripAndStampsEveryThousandMilliseconds) {
    cfg->EnablePing(false);
    Build();
    // The ping plugin is found under property 4, the pong, because it handles the answers to the
    // pings it sends.
    auto* ping = dynamic_cast<NetPingPlugin*>(cfg->GetPlugin(4));
    ASSERT_NE(ping, nullptr);
    EXPECT_FALSE(ping->ThreadRunning());
    // -1 stands for no measurement yet.
    EXPECT_EQ(client->Ping(), -1);
    ping->SetEnableFlag(true);
    auto session = std::make_shared<Session>(0);
    ping->PeerConnectedEvent(session);
    int64_t t0 = 1'000'000'000;
    std::vector<int> sentAt;
    // Times are in units of 100 ns, so each tick is 50 ms. Twenty ticks make exactly 1000 ms and
    // send nothing; the 21st sends, and the next ping follows 21 ticks later.
    for (int tick = 1; tick <= 42; ++tick) {
        ping->PingTick(t0 + tick * 500000LL);
        if (!transport->TakeSent().empty()) sentAt.push_back(tick);
    }
    EXPECT_EQ(sentAt, (std::vector<int>{21, 42}));
    // A pong stamped 40 ms before now.
    Bytes body(8);
    // The pong carries t0 as its stamp and arrives 400000 units later, which is 40 ms; half of
    // that is the expected 20.
    FastBitConverter::GetBytes(body.data(), 0, uint64_t(t0), 8, ByteOrder::BIG_ENDIAN_ORDER);
    MsgPackest pong(ByteOrder::BIG_ENDIAN_ORDER, session, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 4, body));
    // Measured when the pong arrives, not on the next tick 50 ms later.
    ping->ReceivePong(pong, t0 + 400000);
    EXPECT_EQ(ping->Ping(), 20);
    EXPECT_EQ(client->Ping(), 20);
    ping->PingTick(t0 + 900000);
    EXPECT_EQ(ping->Ping(), 20);
    // A short pong changes nothing.
    MsgPackest shortPong(ByteOrder::BIG_ENDIAN_ORDER, session,
                         MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 4, Bytes(4)));
    // Four bytes are only half of a stamp, so no round trip can be worked out and the last value
    // stays.
    ping->ReceivePong(shortPong, t0 + 2'000'000);
    EXPECT_EQ(ping->Ping(), 20);
}

TEST_F(PluginHost, ReconnectStartsOnlyForDropsAndFollowsItsSchedule) {
    cfg->EnableReconnect(true);
    Build();
    auto* r = cfg->GetReconnectPlugin();
    ASSERT_NE(r, nullptr);
    // A disconnect the client asked for must not bring the connection back; a timeout must.
    r->DisconnectedEvent(nullptr, EDisconnectInfo(EDisconnectReason::DisconnectPeerCalled, 0));
    EXPECT_FALSE(r->IsReconnecting());
    r->DisconnectedEvent(nullptr, EDisconnectInfo(EDisconnectReason::Timeout, 0));
    EXPECT_TRUE(r->IsReconnecting());
    // Log lines wait in the main thread's queue, so it is drained before the capture is searched.
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("DisconnectedEvent 开始重连"));
    client->Update(0);
    EXPECT_EQ(client->ConnectState(), NetConnectState::Connecting);
    // The manual plugin below works through the same client, and its attempts are read from the
    // same connect counter, so this one has to be stopped first.
    r->ForceStopReconnect();
    EXPECT_FALSE(r->IsReconnecting());
    // The schedule, ticked by hand on a plugin whose thread never runs.
    AutoReconnectPlugin manual(true, 3500);
    manual.Init(client.get());
    int before = transport->connects;
    std::vector<int> attempts;
    // After an attempt, 3500 ms takes seven steps of 500 to reach 0, one more to fall below it,
    // and the next step connects: 7 + 1 + 1 = 9 ticks.
    for (int tick = 1; tick <= 20; ++tick) {
        manual.ReconnectUpdate(500);
        if (transport->connects != before) {
            attempts.push_back(tick);
            before = transport->connects;
        }
    }
    // tempTime is 0 after the drop: -500 at tick 1, the attempt at tick 2, then every 9 ticks.
    EXPECT_EQ(attempts, (std::vector<int>{2, 11, 20}));
    r->DisconnectedEvent(nullptr, EDisconnectInfo(EDisconnectReason::ConnectionFailed, 0));
    EXPECT_TRUE(r->IsReconnecting());
    r->PeerConnectedEvent(nullptr);
    EXPECT_FALSE(r->IsReconnecting());
    EXPECT_FALSE(r->ThreadRunning());
}

TEST_F(PluginHost, ReconnectSwitchedOffLogsNothingAndStartsNoThread) {
    Build();
    auto* r = cfg->GetReconnectPlugin();
    r->DisconnectedEvent(nullptr, EDisconnectInfo(EDisconnectReason::Timeout, 0));
    EXPECT_FALSE(r->IsReconnecting());
    EXPECT_FALSE(r->ThreadRunning());
    // Without draining first, a line still in the queue would be missed and the check below would
    // pass for the wrong reason.
    engine::Debug::DrainMainThreadQueue();
    EXPECT_FALSE(log.Contains("开始重连"));
    // A packet of property 99 reaches the plugin and is ignored.
    transport->Push(ENetworkEvent::ConnectEvent, 0);
    // Pushed after the connect event, so that connection 0 is open when its data arrives.
    transport->Push(ENetworkEvent::DataEvent, 0, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 99, {}));
    client->Update(0);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_FALSE(log.Contains("No NetMsgProcessPluginBase By msgProperty:99"));
}

}  // namespace
