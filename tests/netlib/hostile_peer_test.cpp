// The server endpoint under hostile peers, all on 127.0.0.1. Each test states
// its bounds; every wait is bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "NetTestUtil.h"
#include "netlib/NetDebug.h"
#include "support/HeapInUse.h"
#include "support/RawTcpPeer.h"
#include "support/netlib_peer/NetlibPeer.h"

using namespace SimpleNetCore;
using Bytes = std::vector<uint8_t>;
using testsupport::RawTcpPeer;

namespace {

// Error lines counted instead of printed (the random flood logs thousands).
struct CountedLog {
    CountedLog() {
        NetDebug::SetLog([this](const std::string&) { ++lines; });
        NetDebug::SetLogWarning([this](const std::string&) { ++lines; });
        NetDebug::SetLogError([this](const std::string&) { ++lines; });
    }
    ~CountedLog() { NetDebug::UseDefaults(); }
    std::atomic<int> lines{0};
};

// A server endpoint of the default configuration with the given limits.
struct Server {
    explicit Server(TcpServerLimits limits) {
        transport = std::make_shared<TcpFrameTransport>(true);
        transport->SetLimits(limits);
        dispatcher = std::make_shared<SimpleNetManager::MessageDispatcher>(true);
        auto cfg = ServerConfiguration::NewDefaultConfiguration(transport, std::make_shared<NetCustomSerializer>(),
                                                                dispatcher);
        manager = std::make_unique<NetworkServerManager>(cfg);
        manager->OnPeerConnected.Add(this, [this](std::shared_ptr<Session>) { ++connected; });
        manager->OnPeerDisconnected.Add(this, [this](std::shared_ptr<Session>, EDisconnectInfo) { ++disconnected; });
        started = manager->Start(0);
        port = transport->LocalPort();
    }
    ~Server() { manager->Stop(); }
    void Pump() { manager->Update(0.016f); }
    bool WaitFor(const std::function<bool()>& done, double seconds = 5) {
        return nettest::WaitFor(done, [&] { Pump(); }, seconds);
    }

    std::shared_ptr<TcpFrameTransport> transport;
    std::shared_ptr<SimpleNetManager::MessageDispatcher> dispatcher;
    std::unique_ptr<NetworkServerManager> manager;
    int connected = 0, disconnected = 0;
    bool started = false;
    int port = 0;
};

// A ping packet (property 3) with an 8-byte stamp; the server echoes it as a pong (4).
Bytes PingPacket(uint64_t stamp) {
    Bytes p{0, 3, 0, 0, 0};
    for (int i = 7; i >= 0; --i) p.push_back(uint8_t(stamp >> (8 * i)));
    return p;
}

// True when `peer` gets the pong of a fresh ping within the bound.
bool Served(RawTcpPeer& peer, uint64_t stamp) {
    if (!peer.SendFrame(PingPacket(stamp))) return false;
    Bytes answer;
    while (peer.ReadFrame(answer, 5)) {
        Bytes expected = PingPacket(stamp);
        expected[1] = 4;
        if (answer == expected) return true;
    }
    return false;
}

TEST(HostilePeers, ConnectionsBeyondTheCapAreRefusedAndServedSessionsGoOn) {
    // Bounds: a cap of 4 sessions, a flood of 40 more connections, each
    // refused one closed within 5 s.
    CountedLog log;
    constexpr int cap = 4, flood = 40;
    Server server({cap, 10000});
    ASSERT_TRUE(server.started);
    std::vector<std::unique_ptr<RawTcpPeer>> served;
    for (int i = 0; i < cap; ++i) {
        served.push_back(std::make_unique<RawTcpPeer>());
        ASSERT_TRUE(served.back()->Connect(server.port));
        ASSERT_TRUE(Served(*served.back(), 100 + uint64_t(i))) << i;
    }
    std::vector<std::unique_ptr<RawTcpPeer>> refused;
    for (int i = 0; i < flood; ++i) {
        refused.push_back(std::make_unique<RawTcpPeer>());
        ASSERT_TRUE(refused.back()->Connect(server.port)) << i;
    }
    for (int i = 0; i < flood; ++i) EXPECT_TRUE(refused[size_t(i)]->WaitClosed(5)) << "flood connection " << i;
    for (int i = 0; i < cap; ++i) EXPECT_TRUE(Served(*served[size_t(i)], 200 + uint64_t(i))) << i;
    EXPECT_TRUE(server.WaitFor([&] { return server.connected == cap; }));
    EXPECT_EQ(server.disconnected, 0) << "refused connections reached the endpoint";

    // A session that leaves frees its place.
    served[0]->Close();
    ASSERT_TRUE(server.WaitFor([&] { return server.disconnected == 1; }));
    RawTcpPeer late;
    ASSERT_TRUE(late.Connect(server.port));
    EXPECT_TRUE(Served(late, 300));
    RawTcpPeer overCap;
    ASSERT_TRUE(overCap.Connect(server.port));
    EXPECT_TRUE(overCap.WaitClosed(5));
}

TEST(HostilePeers, SlowAndStalledFramesAreClosedAtTheDeadlineHoldingOneFrame) {
    // Bounds: a frame deadline of 500 ms; the trickling peer sends one byte
    // per 50 ms and must be closed before its 100th byte (5 s); a stalled
    // frame holds at most one frame (16,384 bytes) and is closed within 5 s.
    CountedLog log;
    constexpr int deadlineMs = 500;
    Server server({8, deadlineMs});
    ASSERT_TRUE(server.started);
    RawTcpPeer good;
    ASSERT_TRUE(good.Connect(server.port));
    ASSERT_TRUE(Served(good, 1));

    // Announces the largest frame and stops after ten bytes.
    RawTcpPeer stalled;
    ASSERT_TRUE(stalled.Connect(server.port));
    Bytes start{0, 0, 0x40, 0x00};
    start.resize(4 + 10, 0xEE);
    ASSERT_TRUE(stalled.Send(start));

    // Sends a 200-byte frame one byte at a time.
    RawTcpPeer trickle;
    ASSERT_TRUE(trickle.Connect(server.port));
    const Bytes header{0, 0, 0, 200};
    int sent = 0;
    bool trickleClosed = false;
    int64_t mostHeld = 0;
    while (sent < 100 && !trickleClosed) {
        const uint8_t b = sent < 4 ? header[size_t(sent)] : uint8_t(sent);
        if (!trickle.Send({b})) break;
        ++sent;
        mostHeld = std::max(mostHeld, server.transport->BufferedBytes());
        trickleClosed = trickle.WaitClosed(0.05);
    }
    EXPECT_TRUE(trickleClosed || trickle.WaitClosed(5)) << "a trickling peer outlived the deadline";
    EXPECT_LT(sent, 100);
    // Each open frame holds its announced size at most: 16,384 + 200.
    EXPECT_LE(mostHeld, int64_t(TcpFrameTransport::MaxMessageSize) + 200);
    EXPECT_TRUE(stalled.WaitClosed(5)) << "a stalled frame outlived the deadline";
    EXPECT_TRUE(server.WaitFor([&] { return server.transport->BufferedBytes() == 0; }));

    // The served session goes on, and a frame sent whole within the deadline is fine.
    EXPECT_TRUE(Served(good, 2));
    EXPECT_TRUE(server.WaitFor([&] { return server.disconnected == 2; }));
    EXPECT_GE(log.lines.load(), 2);
}

TEST(HostilePeers, TenThousandRandomPacketsNeitherCrashNorHangNorGrowMemory) {
    // Bounds: 10,000 packets of at most 300 bytes from one logged-in and two
    // anonymous peers; heap growth under 8 MiB; the server answers a ping and
    // a message within 5 s afterwards.
    CountedLog log;
    nettest::EndpointPair pair(nettest::Options{true, true});
    ASSERT_TRUE(pair.Connect());
    auto player = std::make_shared<SimpleNetManager::Player>(pair.serverSession);
    player->playerID = "client";
    pair.serverDispatcher->Players()->AddPlayer(player);
    std::vector<std::string> echoed;
    pair.serverDispatcher->RegisterMsgEvent<nettest::ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &echoed, [&](const NetMessageData& d) {
            auto m = d.GetMessage<nettest::ChatMsg>();
            nettest::ChatMsg echo;
            echo.text = "re:" + m.text;
            pair.server->Send(d.session, echo);
        }));
    std::vector<std::string> atClient;
    pair.clientDispatcher->RegisterMsgEvent<nettest::ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &atClient, [&](const NetMessageData& d) { atClient.push_back(d.GetMessage<nettest::ChatMsg>().text); }));
    const std::string chatType = NetCustomSerializer().GetMsgType(nettest::ChatMsg{});

    // Peer 0 is logged in (a player on the server); peers 1 and 2 are anonymous.
    std::shared_ptr<Session> lastSession;
    pair.server->OnPeerConnected.Add(&lastSession, [&](std::shared_ptr<Session> s) { lastSession = s; });
    RawTcpPeer peers[3];
    auto connect = [&](int i) {
        lastSession = nullptr;
        if (!peers[i].Connect(pair.port)) return false;
        if (!nettest::WaitFor([&] { return lastSession != nullptr; }, [&] { pair.Pump(); })) return false;
        if (i == 0) {
            auto p = std::make_shared<SimpleNetManager::Player>(lastSession);
            p->playerID = "hostile";
            pair.serverDispatcher->Players()->AddPlayer(p);
        }
        return true;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(connect(i));

    std::mt19937 rng(20240523);
    auto byte = [&] { return uint8_t(rng()); };
    auto randomBytes = [&](size_t n) {
        Bytes b(n);
        for (auto& x : b) x = byte();
        return b;
    };
    auto packet = [&]() -> Bytes {
        switch (rng() % 4) {
            case 0: return randomBytes(rng() % 300);
            case 1: {
                Bytes p{0, uint8_t(rng() % 6), uint8_t(rng() % 3), uint8_t(rng() % 3), uint8_t(rng() % 3)};
                Bytes body = randomBytes(rng() % 200);
                p.insert(p.end(), body.begin(), body.end());
                return p;
            }
            default: {
                // A well-formed data body with a known or random type name and random fields.
                Bytes msg;
                netlibpeer::NetlibPeer::PutU32(msg, rng());
                const int pick = int(rng() % 3);
                netlibpeer::NetlibPeer::PutString(
                    msg, pick == 0 ? chatType : pick == 1 ? std::string("Login2Server") : std::string("NoSuchType"));
                Bytes fields = randomBytes(rng() % 64);
                msg.insert(msg.end(), fields.begin(), fields.end());
                const bool gzip = rng() % 2, rc4 = rng() % 2;
                Bytes body = gzip ? netlibpeer::NetlibPeer::Gzip(msg) : msg;
                if (rc4) {
                    const int32_t index = int32_t(rng() % 1000);
                    Bytes enc;
                    netlibpeer::NetlibPeer::PutU32(enc, uint32_t(index));
                    Bytes c = netlibpeer::NetlibPeer::Rc4(netlibpeer::NetlibPeer::KeyFor(index), body);
                    enc.insert(enc.end(), c.begin(), c.end());
                    body = std::move(enc);
                }
                Bytes p{0, 0, uint8_t(rc4), uint8_t(gzip), uint8_t(gzip ? 1 : 0)};
                p.insert(p.end(), body.begin(), body.end());
                return p;
            }
        }
    };

    for (int i = 0; i < 200; ++i) pair.Pump();
    const size_t heapBefore = testsupport::HeapInUse();
    int reconnects = 0;
    for (int n = 0; n < 10000; ++n) {
        const int who = int(rng() % 3);
        if (!peers[who].SendFrame(packet()) || !peers[who].Drain()) {
            // The server may close a peer; it comes back (bounded).
            ASSERT_LT(++reconnects, 200);
            ASSERT_TRUE(connect(who));
        }
        if (n % 50 == 0) pair.Pump();
    }
    for (int i = 0; i < 50; ++i) pair.Pump();
    const size_t heapAfter = testsupport::HeapInUse();
    EXPECT_LT(heapAfter, heapBefore + 8u * 1024 * 1024) << "heap grew by " << (heapAfter - heapBefore);

    // Not hung: a ping and a message are still answered.
    RawTcpPeer probe;
    ASSERT_TRUE(probe.Connect(pair.port));
    EXPECT_TRUE(Served(probe, 77));
    nettest::ChatMsg m;
    m.text = "still there";
    ASSERT_TRUE(pair.client->Send(m));
    EXPECT_TRUE(nettest::WaitFor([&] { return !atClient.empty(); }, [&] { pair.Pump(); }));
    EXPECT_GT(log.lines.load(), 0) << "bad packets were dropped without a line";
}

}  // namespace
