// The library's own TCP layer and the two TCP transports.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "NetTestUtil.h"
#include "netlib/LoginMessages.h"
#include "netlib/NetDebug.h"
#include "netlib/SimpleTCPTransport.h"
#include "netlib/simpletcp/SimpleTcp.h"
#include "support/LogCapture.h"
#include "support/RawTcpPeer.h"

using namespace SimpleTCP;
using Bytes = std::vector<uint8_t>;

namespace {

struct Sinks {
    Sinks() {
        Logger::SetSinks([](const std::string& t) { engine::Debug::Log(t); },
                         [](const std::string& t) { engine::Debug::LogWarning(t); },
                         [](const std::string& t) { engine::Debug::LogError(t); });
        SimpleNetCore::NetDebug::UseEngineLog();
    }
    ~Sinks() {
        Logger::UseDefaults();
        SimpleNetCore::NetDebug::UseDefaults();
    }
};

Bytes Frame(const Bytes& payload) {
    Bytes f = Utils::IntToBytesBigEndian(int32_t(payload.size()));
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

TEST(DynamicBuffer, GrowsByDoublingRemovesAndRefusesBadRanges) {
    Sinks sinks;
    testsupport::LogCapture log;
    DynamicBuffer b(4);
    Bytes five = {1, 2, 3, 4, 5};
    b.WriteBuffer(five, 0, 5);
    EXPECT_EQ(b.Length, 5);
    EXPECT_EQ(b.Capacity(), 8);
    b.Remove(5);
    EXPECT_EQ(b.Length, 0);
    b.WriteBuffer(five, 0, 5);
    b.WriteBuffer(five, 0, 5);
    EXPECT_EQ(b.Capacity(), 16);
    b.Remove(7);
    Bytes out(3);
    ASSERT_TRUE(b.ReadBuffer(out, 0, 3));
    EXPECT_EQ(out, (Bytes{3, 4, 5}));
    EXPECT_FALSE(b.ReadBuffer(out, 15, 3));
    b.WriteBuffer(five, 3, 4);  // outside the source: nothing written
    EXPECT_EQ(b.Length, 3);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("DynamicBuffer.Length:3 _data.Lengh:16 offset:15 size:3 data.Lengh:3"));
}

TEST(SafeQueue, TryDequeueNumTakesTheOldestUpToTheMaximum) {
    SimpleTCP::SafeQueue<int> q;
    for (int i = 0; i < 5; ++i) q.Enqueue(i);
    std::vector<int> got;
    EXPECT_TRUE(q.TryDequeueNum(got, 3));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(q.TryDequeueNum(got, 3));
    EXPECT_EQ(got, (std::vector<int>{3, 4}));
    EXPECT_FALSE(q.TryDequeueNum(got, 3));
}

// Every split of a stream of frames (an empty one, one straddling several
// reads, a bad length after good ones) cuts the same frames, in order, in
// place or out of the buffer, and keeps only an unfinished tail.
TEST(TCPSession, ViewFeedCutsTheSameFramesAtEverySplit) {
    Sinks sinks;
    Bytes stream;
    std::vector<Bytes> want = {{1, 2}, {}, Bytes(300, 9), {3, 4, 5}};
    for (const auto& f : want) {
        Bytes fr = Frame(f);
        stream.insert(stream.end(), fr.begin(), fr.end());
    }
    Bytes tail = {0, 0, 1};  // three bytes of a header: kept
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(5), size_t(150), stream.size()}) {
        SCOPED_TRACE(chunk);
        TCPSession s;
        std::vector<Bytes> got;
        Bytes all = stream;
        all.insert(all.end(), tail.begin(), tail.end());
        for (size_t pos = 0; pos < all.size(); pos += chunk)
            s.Feed({all.data() + pos, std::min(chunk, all.size() - pos)},
                   [&](std::span<const uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
        EXPECT_EQ(got, want);
        EXPECT_EQ(s.Buffer().Length, 3);
    }
    // A bad length met while a frame is finished in the buffer, and in place.
    for (size_t first : {size_t(2), size_t(6), size_t(8)}) {
        SCOPED_TRACE(first);
        testsupport::LogCapture log;
        TCPSession s;
        std::vector<Bytes> got;
        std::vector<DisconnectReason> closed;
        s.OnDisconnect = [&](DisconnectReason r) { closed.push_back(r); };
        s.Attach(::socket(AF_INET, SOCK_STREAM, 0));
        Bytes all = Frame({1, 2});
        Bytes bad = Utils::IntToBytesBigEndian(-1);
        all.insert(all.end(), bad.begin(), bad.end());
        all.push_back(7);
        auto sink = [&](std::span<const uint8_t> f) { got.emplace_back(f.begin(), f.end()); };
        s.Feed({all.data(), first}, sink);
        s.Feed({all.data() + first, all.size() - first}, sink);
        engine::Debug::DrainMainThreadQueue();
        EXPECT_EQ(got, (std::vector<Bytes>{{1, 2}}));
        EXPECT_TRUE(log.Contains("Buffer异常保护：5"));
        EXPECT_EQ(s.Buffer().Length, 0);
        EXPECT_EQ(closed, (std::vector<DisconnectReason>{DisconnectReason::ConnectionFailed}));
    }
}

TEST(TCPSession, FramesSplitAndJoinedAcrossReadsAndBadLengthsClose) {
    Sinks sinks;
    testsupport::LogCapture log;
    TCPSession s;
    std::vector<Bytes> got;
    std::vector<DisconnectReason> closed;
    s.OnRecevePackets = [&](Bytes b) { got.push_back(std::move(b)); };
    s.OnDisconnect = [&](DisconnectReason r) { closed.push_back(r); };
    Bytes two = Frame({1, 2});
    Bytes three = Frame({3, 4, 5});
    Bytes both = two;
    both.insert(both.end(), three.begin(), three.end());
    s.Feed(both);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Bytes{3, 4, 5}));
    Bytes big = Frame(Bytes(1000, 7));
    s.Feed({big.data(), 3});
    s.Feed({big.data() + 3, 500});
    EXPECT_EQ(got.size(), 2u);
    s.Feed({big.data() + 503, big.size() - 503});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].size(), 1000u);
    // A header announcing 50 MiB + 1 bytes.
    s.Attach(::socket(AF_INET, SOCK_STREAM, 0));
    s.Feed(Utils::IntToBytesBigEndian(52428801));
    engine::Debug::DrainMainThreadQueue();
    // Refused as soon as the four length bytes are in.
    EXPECT_TRUE(log.Contains("Buffer异常保护：4"));
    EXPECT_EQ(s.Buffer().Length, 0);
    EXPECT_EQ(closed, (std::vector<DisconnectReason>{DisconnectReason::ConnectionFailed}));
}

TEST(SimpleTcp, ClientAndServerExchangeAndDisconnectOnce) {
    Sinks sinks;
    Server server;
    ASSERT_TRUE(server.Start(0));
    EXPECT_FALSE(server.Start(0));
    Client client;
    EXPECT_FALSE(client.Send({1}));  // not connected: nothing queued
    client.Connect("127.0.0.1", server.LocalPort());
    Message m;
    std::vector<Message> atServer, atClient;
    auto pump = [&] {
        while (server.GetNextMessage(m)) atServer.push_back(m);
        while (client.GetNextMessage(m)) atClient.push_back(m);
    };
    ASSERT_TRUE(nettest::WaitFor([&] { return !atServer.empty() && !atClient.empty(); }, pump));
    EXPECT_EQ(atServer[0].eventType, EventType::Connected);
    int32_t id = atServer[0].connectionId;
    EXPECT_EQ(atClient[0].eventType, EventType::Connected);
    EXPECT_EQ(server.GetClientAddress(id), "127.0.0.1");
    client.Connect("127.0.0.1", server.LocalPort());  // connected: nothing happens
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(client.Send({uint8_t(i)}));
    ASSERT_TRUE(nettest::WaitFor([&] { return atServer.size() == 121; }, pump));
    for (int i = 0; i < 120; ++i) EXPECT_EQ(atServer[size_t(i + 1)].data, (Bytes{uint8_t(i)}));
    ASSERT_TRUE(server.Send(id, {42}));
    ASSERT_TRUE(nettest::WaitFor([&] { return atClient.size() == 2; }, pump));
    EXPECT_EQ(atClient[1].data, (Bytes{42}));
    client.Disconnect();
    ASSERT_TRUE(nettest::WaitFor([&] { return atServer.back().eventType == EventType::Disconnected; }, pump));
    pump();
    int disconnects = 0;
    for (const auto& c : atClient)
        if (c.eventType == EventType::Disconnected) {
            ++disconnects;
            EXPECT_EQ(c.disconnectReason, DisconnectReason::DisconnectPeerCalled);
        }
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(server.Send(id, {1}));
    // The same client object connects again.
    client.Connect("127.0.0.1", server.LocalPort());
    ASSERT_TRUE(nettest::WaitFor([&] { return client.Connected(); }, pump));
    server.Stop();
    EXPECT_FALSE(server.Active());
}

// A drop that comes before the handler is set is not lost.
TEST(TCPSession, DropBeforeTheHandlerIsRaisedWhenItIsSet) {
    TCPSession s;
    s.Attach(::socket(AF_INET, SOCK_STREAM, 0));
    s.Disconnect(DisconnectReason::DisconnectPeerCalled);
    std::vector<DisconnectReason> closed;
    s.SetOnDisconnect([&](DisconnectReason r) { closed.push_back(r); });
    s.Disconnect(DisconnectReason::ConnectionFailed);  // already dropped: nothing more
    EXPECT_EQ(closed, (std::vector<DisconnectReason>{DisconnectReason::DisconnectPeerCalled}));
    // A new connection starts with nothing unreported.
    s.Attach(::socket(AF_INET, SOCK_STREAM, 0));
    s.SetOnDisconnect([&](DisconnectReason r) { closed.push_back(r); });
    EXPECT_EQ(closed.size(), 1u);
}

// A disconnect at any point of a connect (before, during or after the
// receive thread installs its handlers) returns, and the client's queue holds
// exactly one connect and one disconnect.
TEST(SimpleTcp, DisconnectRightAfterConnectEndsEachRoundWithOneDisconnect) {
    Sinks sinks;
    Server server;
    ASSERT_TRUE(server.Start(0));
    Client client;
    Message m;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        client.Connect("127.0.0.1", server.LocalPort());
        if (round % 2) std::this_thread::yield();
        client.Disconnect();
        std::vector<EventType> got;
        std::vector<DisconnectReason> reasons;
        while (client.GetNextMessage(m)) {
            got.push_back(m.eventType);
            if (m.eventType == EventType::Disconnected) reasons.push_back(m.disconnectReason);
        }
        ASSERT_EQ(got, (std::vector<EventType>{EventType::Connected, EventType::Disconnected}));
        EXPECT_EQ(reasons[0], DisconnectReason::DisconnectPeerCalled);
        while (server.GetNextMessage(m)) {
        }
    }
    server.Stop();
}

TEST(SimpleTcp, ConnectFailureQueuesOneDisconnect) {
    Sinks sinks;
    Server probe;
    ASSERT_TRUE(probe.Start(0));
    int port = probe.LocalPort();
    probe.Stop();
    Client client;
    client.Connect("127.0.0.1", port);
    Message m;
    ASSERT_TRUE(nettest::WaitFor([&] { return client.GetNextMessage(m); }, [] {}));
    EXPECT_EQ(m.eventType, EventType::Disconnected);
    EXPECT_EQ(m.disconnectReason, DisconnectReason::ConnectionFailed);
}

TEST(SimpleTCPTransport, CarriesTheEndpointStack) {
    Sinks sinks;
    auto sd = std::make_shared<SimpleNetManager::MessageDispatcher>(true);
    auto scfg = SimpleNetCore::ServerConfiguration::NewDefaultConfiguration(
        std::make_shared<SimpleNetCore::SimpleTCPTransport>(true), std::make_shared<SimpleNetCore::NetCustomSerializer>(), sd);
    SimpleNetCore::NetworkServerManager server(scfg);
    server.Start(0);
    auto cd = std::make_shared<SimpleNetManager::MessageDispatcher>(false);
    auto ccfg = SimpleNetCore::ClientConfiguration::NewDefaultConfiguration(
        std::make_shared<SimpleNetCore::SimpleTCPTransport>(false), std::make_shared<SimpleNetCore::NetCustomSerializer>(), cd);
    ccfg->SetMsgCompress("gzip");
    SimpleNetCore::NetworkClientManager client(ccfg);
    client.Start();
    std::vector<std::string> got;
    sd->RegisterMsgEvent<SimpleNetManager::Login2Server>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &got, [&](const SimpleNetCore::NetMessageData& d) { got.push_back(d.GetMessage<SimpleNetManager::Login2Server>().key); }));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Transport()->LocalPort()));
    auto pump = [&] {
        server.Update(0.016f);
        client.Update(0.016f);
    };
    ASSERT_TRUE(nettest::WaitFor([&] { return client.IsConnected(); }, pump));
    SimpleNetManager::Login2Server m;
    m.key = "over-simple-tcp";
    client.Send(m);
    ASSERT_TRUE(nettest::WaitFor([&] { return !got.empty(); }, pump));
    EXPECT_EQ(got[0], "over-simple-tcp");
    client.Disconnect();
    ASSERT_TRUE(nettest::WaitFor([&] { return client.ConnectState() == SimpleNetCore::NetConnectState::DisConnected; }, pump));
    client.Stop();
    server.Stop();
}

// ---- The TCP message transport on its own

using SimpleNetCore::ENetworkEvent;
using SimpleNetCore::TcpFrameTransport;
using SimpleNetCore::TransportEventData;

struct TransportPair {
    TransportPair() {
        server.Start(0);
        client.Start(0);
    }
    bool Next(SimpleNetCore::INetworkTransport& t, TransportEventData& e) {
        return nettest::WaitFor([&] { return t.Receive(e); }, [] {});
    }
    TcpFrameTransport server{true}, client{false};
};

TEST(TcpFrameTransport, SizeLimitReasonsAndEmptyReceive) {
    Sinks sinks;
    TransportPair p;
    TransportEventData e;
    e.connectionId = 9;
    EXPECT_FALSE(p.client.Receive(e));
    EXPECT_EQ(e.connectionId, 0);
    ASSERT_TRUE(p.client.Connect("127.0.0.1", p.server.LocalPort()));
    ASSERT_TRUE(p.Next(p.client, e));
    EXPECT_EQ(e.type, ENetworkEvent::ConnectEvent);
    ASSERT_TRUE(p.Next(p.server, e));
    int64_t id = e.connectionId;
    EXPECT_GE(id, 1);
    EXPECT_TRUE(p.client.Send(0, Bytes(16384, 1)));
    EXPECT_FALSE(p.client.Send(0, Bytes(16385, 1)));
    ASSERT_TRUE(p.Next(p.server, e));
    EXPECT_EQ(e.type, ENetworkEvent::DataEvent);
    EXPECT_EQ(e.data.size(), 16384u);
    EXPECT_FALSE(p.server.Send(id + 100, Bytes{1}));
    // A local disconnect carries DisconnectPeerCalled; the next drop ConnectionFailed.
    p.client.Disconnect(0, SimpleNetCore::EDisconnectReason::DisconnectPeerCalled);
    ASSERT_TRUE(p.Next(p.client, e));
    EXPECT_EQ(e.type, ENetworkEvent::DisconnectEvent);
    EXPECT_EQ(e.disconnectInfo.Reason, SimpleNetCore::EDisconnectReason::DisconnectPeerCalled);
    ASSERT_TRUE(p.Next(p.server, e));
    EXPECT_EQ(e.type, ENetworkEvent::DisconnectEvent);
    EXPECT_EQ(e.disconnectInfo.Reason, SimpleNetCore::EDisconnectReason::ConnectionFailed);
    ASSERT_TRUE(p.client.Connect("127.0.0.1", p.server.LocalPort()));
    ASSERT_TRUE(p.Next(p.client, e));
    ASSERT_TRUE(p.Next(p.server, e));
    EXPECT_GT(e.connectionId, id);
    p.server.Disconnect(e.connectionId, SimpleNetCore::EDisconnectReason::DisconnectPeerCalled);
    ASSERT_TRUE(p.Next(p.client, e));
    EXPECT_EQ(e.type, ENetworkEvent::DisconnectEvent);
    EXPECT_EQ(e.disconnectInfo.Reason, SimpleNetCore::EDisconnectReason::ConnectionFailed);
}

TEST(TcpFrameTransport, IncomingLengthAboveTheLimitClosesTheConnection) {
    Sinks sinks;
    TcpFrameTransport server(true);
    server.Start(0);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(server.LocalPort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    Bytes bad = Utils::IntToBytesBigEndian(16385);
    ::send(fd, bad.data(), bad.size(), 0);
    TransportEventData e;
    std::vector<ENetworkEvent> seen;
    ASSERT_TRUE(nettest::WaitFor([&] {
        while (server.Receive(e)) seen.push_back(e.type);
        return seen.size() == 2;
    }, [] {}));
    EXPECT_EQ(seen, (std::vector<ENetworkEvent>{ENetworkEvent::ConnectEvent, ENetworkEvent::DisconnectEvent}));
    char c;
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);
    ::close(fd);
}

// A server transport with one raw peer connected to it.
struct ServerAndPeer {
    ServerAndPeer() {
        server.Start(0);
        if (!peer.Connect(server.LocalPort())) return;
        TransportEventData e;
        if (nettest::WaitFor([&] { return server.Receive(e); }, [] {}) && e.type == ENetworkEvent::ConnectEvent)
            id = e.connectionId;
    }
    // Events until a disconnect or `seconds` pass; the data of data events in order.
    bool CollectUntilClosed(std::vector<Bytes>& frames, double seconds = 5) {
        TransportEventData e;
        return nettest::WaitFor([&] {
            while (server.Receive(e)) {
                if (e.type == ENetworkEvent::DisconnectEvent) return true;
                if (e.type == ENetworkEvent::DataEvent) frames.push_back(e.data);
            }
            return false;
        }, [] {}, seconds);
    }
    TcpFrameTransport server{true};
    testsupport::RawTcpPeer peer;
    int64_t id = -1;
};

TEST(TcpFrameTransport, FramesArriveWholeAndInOrderHoweverTheStreamIsCut) {
    // Frames around the read size and the limit, empty ones between; then a
    // bad length right behind small frames (read together with them): the
    // frames before it arrive, nothing after it, and no byte stays counted
    // as held.
    Sinks sinks;
    const std::vector<size_t> sizes{0, 1, 4, 100, 4091, 4092, 4096, 4097, 16384, 8000, 0, 3};
    std::vector<Bytes> sent;
    Bytes stream;
    for (size_t i = 0; i < sizes.size(); ++i) {
        Bytes f(sizes[i]);
        for (size_t k = 0; k < f.size(); ++k) f[k] = uint8_t(i * 31 + k);
        Bytes framed = Frame(f);
        stream.insert(stream.end(), framed.begin(), framed.end());
        sent.push_back(std::move(f));
    }
    const size_t badAt = stream.size();
    const Bytes bad = Utils::IntToBytesBigEndian(TcpFrameTransport::MaxMessageSize + 1);
    stream.insert(stream.end(), bad.begin(), bad.end());
    const Bytes after = Frame(Bytes{9, 9, 9});
    stream.insert(stream.end(), after.begin(), after.end());
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(5), size_t(4099), stream.size()}) {
        ServerAndPeer p;
        ASSERT_GE(p.id, 1) << chunk;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            const bool sent = p.peer.Send(
                Bytes(stream.begin() + long(pos), stream.begin() + long(std::min(stream.size(), pos + chunk))));
            // Past the bad length the server may already have closed.
            if (pos < badAt) {
                ASSERT_TRUE(sent) << chunk;
            }
            if (!sent) break;
        }
        std::vector<Bytes> got;
        ASSERT_TRUE(p.CollectUntilClosed(got)) << chunk;
        EXPECT_EQ(got, sent) << "in pieces of " << chunk;
        EXPECT_EQ(p.server.BufferedBytes(), 0) << chunk;
        EXPECT_TRUE(p.peer.WaitClosed(5)) << chunk;
    }
}

TEST(TcpFrameTransport, SendersOnTwoThreadsEachKeepTheirOrderAndNoFrameIsTorn) {
    // Bounds: 2 threads × 3,000 frames of 5 to 4,000 bytes (some 12 MB, more
    // than the socket buffers take, so writes are cut short and wait), read
    // once both are done, each frame within 5 s.
    Sinks sinks;
    ServerAndPeer p;
    ASSERT_GE(p.id, 1);
    constexpr int perThread = 3000;
    auto payload = [](uint8_t thread, uint32_t seq) {
        Bytes b{thread, uint8_t(seq >> 24), uint8_t(seq >> 16), uint8_t(seq >> 8), uint8_t(seq)};
        b.resize(5 + (seq * 7919 + thread) % 3996, uint8_t(seq * 13 + thread));
        return b;
    };
    std::atomic<int> refused{0};
    auto send = [&](uint8_t thread) {
        for (uint32_t i = 0; i < perThread; ++i)
            if (!p.server.Send(p.id, payload(thread, i))) ++refused;
    };
    std::thread a(send, uint8_t(1)), b(send, uint8_t(2));
    a.join();
    b.join();
    uint32_t next[3] = {0, 0, 0};
    Bytes f;
    int read = 0;
    while (read < 2 * perThread && p.peer.ReadFrame(f, 5)) {
        ASSERT_GE(f.size(), 5u);
        const uint8_t t = f[0];
        ASSERT_TRUE(t == 1 || t == 2);
        const uint32_t seq = uint32_t(f[1]) << 24 | uint32_t(f[2]) << 16 | uint32_t(f[3]) << 8 | f[4];
        ASSERT_EQ(seq, next[t]) << "thread " << int(t);
        ASSERT_EQ(f, payload(t, seq));
        ++next[t];
        ++read;
    }
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(next[1], uint32_t(perThread));
    EXPECT_EQ(next[2], uint32_t(perThread));
}

TEST(TcpFrameTransport, FramesThatKeepComingAreEachGivenTheirOwnDeadline) {
    // Bounds: a frame deadline of 1 s; for 3 s every send finishes one frame
    // and starts the next (30 ms apart), so a frame is always open but none
    // for long: the connection stays and all 100 frames arrive.
    Sinks sinks;
    TcpFrameTransport server(true);
    server.SetLimits({8, 1000});
    server.Start(0);
    testsupport::RawTcpPeer peer;
    ASSERT_TRUE(peer.Connect(server.LocalPort()));
    const Bytes frame = Frame(Bytes(40, 0x33));
    const long half = long(frame.size() / 2);
    ASSERT_TRUE(peer.Send(Bytes(frame.begin(), frame.begin() + half)));
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i) {
        Bytes next(frame.begin() + half, frame.end());
        if (i < 99) next.insert(next.end(), frame.begin(), frame.begin() + half);
        ASSERT_TRUE(peer.Send(next)) << i;
        closed = peer.WaitClosed(0.03);
    }
    EXPECT_FALSE(closed) << "a run of frames was cut off by the deadline of its first";
    int frames = 0;
    TransportEventData e;
    ASSERT_TRUE(nettest::WaitFor([&] {
        while (server.Receive(e)) {
            EXPECT_NE(e.type, ENetworkEvent::DisconnectEvent);
            if (e.type == ENetworkEvent::DataEvent) ++frames;
        }
        return frames == 100;
    }, [] {}));
}

TEST(TcpFrameTransport, PeerThatStopsReadingIsClosedByTheWriteWatchdog) {
    // Bounds: 8 MiB queued for a peer that reads nothing fill the socket
    // buffers; the connection is closed within 20 s (the send timeout is 5 s).
    Sinks sinks;
    ServerAndPeer p;
    ASSERT_GE(p.id, 1);
    const Bytes big(TcpFrameTransport::MaxMessageSize, 0x77);
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(p.server.Send(p.id, big)) << i;
    std::vector<Bytes> got;
    EXPECT_TRUE(p.CollectUntilClosed(got, 20)) << "a blocked write outlived the watchdog";
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(p.server.Send(p.id, Bytes{1})) << "a closed connection still takes frames";
}

// ---- Sends written on the sender's thread

// The two ends of the one loopback connection to `serverPort` in this
// process, found among its descriptors: the server's and the peer's.
struct SocketEnds {
    int server = -1;
    int peer = -1;
};
SocketEnds SocketsOf(int serverPort) {
    SocketEnds ends;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_in local{}, remote{};
        socklen_t n = sizeof local, m = sizeof remote;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 || local.sin_family != AF_INET) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &m) != 0) continue;
        if (ntohs(local.sin_port) == serverPort) ends.server = fd;
        else if (ntohs(remote.sin_port) == serverPort) ends.peer = fd;
    }
    return ends;
}

// Frame `seq` of a run: its bytes follow from its number.
Bytes Numbered(uint32_t seq, size_t size) {
    Bytes b(size);
    for (size_t k = 0; k < size; ++k) b[k] = uint8_t(seq * 31 + k * 7);
    if (size >= 4) b[0] = uint8_t(seq >> 24), b[1] = uint8_t(seq >> 16), b[2] = uint8_t(seq >> 8), b[3] = uint8_t(seq);
    return b;
}

TEST(TcpFrameTransport, FramesTheSocketTakesOnlyPartOfArriveWholeAndInOrderWithTheQueuedRest) {
    // Bounds: both socket buffers held at 64 KiB; each round sends 512 KiB of
    // frames, so the socket fills part-way through a frame (or between two)
    // and the rest waits in the write queue. The peer then reads them all;
    // or reads while another thread sends them; or, with the queue still
    // being written, sends one more frame after each frame it reads, for
    // another 512 KiB. Every frame is read within 5 s. Several rounds per
    // case, so later rounds start once a queue has drained and sends are
    // written at once again.
    Sinks sinks;
    enum class Peer { ReadsAfter, ReadsWhileSent, SendsAsItReads };
    struct Case {
        std::vector<size_t> sizes;
        Peer peer;
        int rounds;
    };
    const std::vector<size_t> mixed{1, 16384, 0, 3000, 5};
    const std::vector<Case> cases{{{16384}, Peer::ReadsAfter, 8},     {{4097}, Peer::ReadsAfter, 8},
                                  {{700}, Peer::ReadsAfter, 8},       {mixed, Peer::ReadsAfter, 8},
                                  {{16384}, Peer::ReadsWhileSent, 16}, {mixed, Peer::ReadsWhileSent, 16},
                                  {{16384}, Peer::SendsAsItReads, 4}, {{700}, Peer::SendsAsItReads, 4},
                                  {mixed, Peer::SendsAsItReads, 4}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(::testing::Message() << "first size " << cs.sizes.front() << " of " << cs.sizes.size()
                                          << ", peer mode " << int(cs.peer));
        ServerAndPeer p;
        ASSERT_GE(p.id, 1);
        const SocketEnds ends = SocketsOf(p.server.LocalPort());
        ASSERT_GE(ends.server, 0);
        ASSERT_GE(ends.peer, 0);
        const int small = 64 * 1024;
        ASSERT_EQ(::setsockopt(ends.server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        ASSERT_EQ(::setsockopt(ends.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        auto sizeOf = [&](uint32_t seq) { return cs.sizes[seq % cs.sizes.size()]; };
        std::atomic<int> refused{0};
        auto send = [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i)
                if (!p.server.Send(p.id, Numbered(i, sizeOf(i)))) ++refused;
        };
        uint32_t seq = 0;
        for (int round = 0; round < cs.rounds; ++round) {
            const uint32_t first = seq;
            uint32_t burst = first;
            for (size_t bytes = 0; bytes < 512 * 1024; ++burst) bytes += 4 + sizeOf(burst);
            const uint32_t end = cs.peer == Peer::SendsAsItReads ? burst + (burst - first) : burst;
            std::thread sender;
            if (cs.peer == Peer::ReadsWhileSent) sender = std::thread(send, first, burst);
            else send(first, burst);
            uint32_t next = burst;
            Bytes f;
            for (seq = first; seq < end; ++seq) {
                if (!p.peer.ReadFrame(f, 5) || f != Numbered(seq, sizeOf(seq))) break;
                if (next < end) {
                    send(next, next + 1);
                    ++next;
                }
            }
            if (sender.joinable()) sender.join();
            ASSERT_EQ(seq, end) << "round " << round << ": frame " << seq << " missing or torn";
            ASSERT_EQ(refused.load(), 0);
        }
    }
}

TEST(TcpFrameTransport, SendsRacingADisconnectNeverWriteToAClosedOrReusedDescriptor) {
    // Bounds: 40 connections; on each a sender thread sends 64-byte frames
    // (at most 200,000) until one is refused while the test thread
    // disconnects after a number of frames that differs by round; a third
    // thread keeps taking fresh descriptors (socket pairs, which a closed
    // connection's number is reused for) and looks for bytes on them. Each
    // wait is bounded by 5 s.
    Sinks sinks;
    std::atomic<bool> stop{false};
    std::atomic<int> stray{0};
    std::thread squatter([&] {
        while (!stop) {
            int sv[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) continue;
            uint8_t b[64];
            for (int fd : sv)
                if (::recv(fd, b, sizeof b, MSG_DONTWAIT) > 0) ++stray;
            ::close(sv[0]);
            ::close(sv[1]);
        }
    });
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ServerAndPeer p;
        ASSERT_GE(p.id, 1);
        std::atomic<int> sent{0};
        std::thread sender([&] {
            const Bytes frame(64, 0x5C);
            while (sent < 200000 && p.server.Send(p.id, frame)) ++sent;
        });
        const int before = (round * 37) % 400;
        ASSERT_TRUE(nettest::WaitFor([&] { return sent >= before; }, [&] { p.peer.Drain(); }));
        EXPECT_TRUE(p.server.Disconnect(p.id, SimpleNetCore::EDisconnectReason::DisconnectPeerCalled));
        EXPECT_TRUE(p.peer.WaitClosed(5));
        sender.join();
        EXPECT_LT(sent.load(), 200000) << "the disconnect never refused a send";
        std::vector<Bytes> got;
        EXPECT_TRUE(p.CollectUntilClosed(got));
        EXPECT_FALSE(p.server.Send(p.id, Bytes{1}));
    }
    stop = true;
    squatter.join();
    EXPECT_EQ(stray.load(), 0) << "a send reached a descriptor taken after its connection closed";
}

TEST(TcpFrameTransport, PeerGoneUnderSendsWrittenAtOnceGivesOneDisconnect) {
    // Bounds: the peer closes (end of stream, or a reset); the server sends
    // 64-byte frames until one is refused, within 5 s; then a second peer
    // connects and sends one frame, and the events up to its frame hold one
    // disconnect of the first connection.
    Sinks sinks;
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "end of stream");
        ServerAndPeer p;
        ASSERT_GE(p.id, 1);
        if (reset) {
            const SocketEnds ends = SocketsOf(p.server.LocalPort());
            ASSERT_GE(ends.peer, 0);
            const linger now{1, 0};
            ASSERT_EQ(::setsockopt(ends.peer, SOL_SOCKET, SO_LINGER, &now, sizeof now), 0);
        }
        p.peer.Close();
        const Bytes frame(64, 0x21);
        EXPECT_TRUE(nettest::WaitFor([&] { return !p.server.Send(p.id, frame); }, [] {}));
        testsupport::RawTcpPeer second;
        ASSERT_TRUE(second.Connect(p.server.LocalPort()));
        ASSERT_TRUE(second.SendFrame({7}));
        int disconnects = 0;
        bool secondData = false;
        TransportEventData e;
        ASSERT_TRUE(nettest::WaitFor([&] {
            while (p.server.Receive(e)) {
                if (e.type == ENetworkEvent::DisconnectEvent && e.connectionId == p.id) ++disconnects;
                EXPECT_FALSE(e.type == ENetworkEvent::DataEvent && e.connectionId == p.id);
                if (e.type == ENetworkEvent::DataEvent && e.connectionId != p.id) secondData = true;
            }
            return secondData;
        }, [] {}));
        EXPECT_EQ(disconnects, 1);
        EXPECT_EQ(p.server.BufferedBytes(), 0);
    }
}

}  // namespace
