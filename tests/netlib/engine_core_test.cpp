// The engine's passes, packet header and data plugin in single-thread mode
// over a transport stand-in.
#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "NetTestUtil.h"
#include "netlib/HeartBeatPlugins.h"
#include "netlib/NetDebug.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using nettest::FakeTransport;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes every callback into one list, so a test can compare the order of session events and
// messages. A null message, passed for an unregistered type, gets the suffix (none).
struct RecordingHandler : IMessageHandler {
    std::vector<std::string> calls;
    void OnConnectedEvent(const std::shared_ptr<Session>&) override { calls.push_back("connected"); }
    void OnDisconnectedEvent(const std::shared_ptr<Session>&, const EDisconnectInfo&) override {
        calls.push_back("disconnected");
    }
    void DispatchMessage(const std::shared_ptr<Session>&, const std::string& type,
                         std::shared_ptr<INetSerializable> msg) override {
        calls.push_back("msg:" + type + (msg ? "" : "(none)"));
    }
};

struct OrderPlugin : NetMsgProcessPluginBase {
    explicit OrderPlugin(std::vector<std::string>* log) : m_log(log) {}
    void OnInit() override {}
    void Release() override {}
    uint8_t GetNetProperty() const override { return 9; }
    void ReceveProcess(MsgPackest&) override { m_log->push_back("receive"); }
    void PeerConnectedEvent(const std::shared_ptr<Session>&) override { m_log->push_back("connect"); }
    void DisconnectedEvent(const std::shared_ptr<Session>&, const EDisconnectInfo&) override {
        m_log->push_back("disconnect");
    }
    std::vector<std::string>* m_log;
};

struct EngineLogScope {
    EngineLogScope() { NetDebug::UseEngineLog(); }
    ~EngineLogScope() { NetDebug::UseDefaults(); }
};

// Keeps the engine in single-thread mode, so a test moves it on by calling Update. The
// configuration is made in the constructor but the engine only in Build, which leaves room to add
// a plugin, drop the serializer or turn on compression in between. Members are destroyed in
// reverse order: engineObj goes first and scope last, so the shutdown still logs through the
// engine.
struct Server : ::testing::Test {
    Server() {
        transport = std::make_shared<FakeTransport>(true);
        handler = std::make_shared<RecordingHandler>();
        cfg = ServerConfiguration::NewDefaultConfiguration(transport, std::make_shared<NetCustomSerializer>(), handler);
        cfg->DisableMultithreading();
    }
    void Build() {
        engineObj = std::make_unique<NetworkServerManager>(cfg);
        engineObj->Start(0);
    }
    // Builds a clear, uncompressed data packet. The body is the counter, the type name, then the
    // text and number of a ChatMsg. The header is five bytes in the order version, property,
    // encryption flag, compression flag, compression type; tests below overwrite single bytes by
    // these indexes, for example p[2] for encryption.
    Bytes Data(const std::string& type, uint32_t counter = 1) {
        NetDataWriter w;
        w.Put(counter);
        w.Put(type);
        w.Put(std::string("hi"));
        w.Put(int32_t(5));
        auto body = w.CopyData();
        return MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 0, body);
    }
    EngineLogScope scope;
    testsupport::LogCapture log;
    std::shared_ptr<FakeTransport> transport;
    std::shared_ptr<RecordingHandler> handler;
    std::shared_ptr<ServerConfiguration> cfg;
    std::unique_ptr<NetworkServerManager> engineObj;
};

TEST_F(Server, OnePassOfConnectDataDisconnectReachesPluginsThenHandlerEventsBeforeTheMessage) {
    std::vector<std::string> order;
    cfg->AddPlugin(std::make_shared<OrderPlugin>(&order));
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    // The property byte selects the plugin, so this packet goes to OrderPlugin, whose
    // GetNetProperty gives 9.
    transport->Push(ENetworkEvent::DataEvent, 1, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 9, {}));
    transport->Push(ENetworkEvent::DataEvent, 1, Data("ChatMsg"));
    transport->Push(ENetworkEvent::DisconnectEvent, 1);
    engineObj->Update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"connect", "receive", "disconnect"}));
    // The message was received before the disconnect but is handed over after it: the pass
    // delivers the session events first and the decoded messages afterwards.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected", "disconnected", "msg:ChatMsg"}));
}

TEST_F(Server, BadHeadersAreLoggedAndTheNextMessageStillArrives) {
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    // One byte short of the five-byte header; the next packet is long enough but carries version 1
    // where this engine expects 0.
    transport->Push(ENetworkEvent::DataEvent, 1, Bytes{0, 0, 0, 0});
    transport->Push(ENetworkEvent::DataEvent, 1, Bytes{1, 0, 0, 0, 0});
    transport->Push(ENetworkEvent::DataEvent, 1, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 7, {}));
    transport->Push(ENetworkEvent::DataEvent, 1, Data("ChatMsg"));
    engineObj->Update(0.016f);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("Parse MsgPackest Error :消息Data 没有完整的消息头"));
    EXPECT_TRUE(log.Contains("Parse MsgPackest Error :消息版本不一致：1 Loacal:0"));
    EXPECT_TRUE(log.Contains("No NetMsgProcessPluginBase By msgProperty:7"));
    EXPECT_EQ(handler->calls.back(), "msg:ChatMsg");
}

// A bad header costs one packet and the pass continues, but a failure while decoding the message
// body ends the dispatch pass. What was queued behind it is kept for the next Update, so ChatMsg
// arrives one Update late instead of being lost.
TEST_F(Server, DeserializationFailureEndsTheDispatchPassAndTheRestWaits) {
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    NetDataWriter w;
    w.Put(uint32_t(1));
    w.Put(std::string("Login2Server"));  // no fields: a short record
    transport->Push(ENetworkEvent::DataEvent, 1, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 0, w.CopyData()));
    transport->Push(ENetworkEvent::DataEvent, 1, Data("ChatMsg"));
    engineObj->Update(0.016f);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("消息序列化失败："));
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected"}));
    engineObj->Update(0.016f);
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected", "msg:ChatMsg"}));
}

// The session comes with the connect event, so a packet that arrives ahead of it has nothing to
// belong to. It is dropped, not parked: the second Update, with connection 4 up, still delivers no
// message.
TEST_F(Server, DataBeforeConnectIsSkippedAndThePassGoesOn) {
    Build();
    transport->Push(ENetworkEvent::DataEvent, 4, Data("ChatMsg"));
    transport->Push(ENetworkEvent::ConnectEvent, 4);
    engineObj->Update(0.016f);
    EXPECT_TRUE(log.Contains("session is null, connectionId :4 is not Connnected"));
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected"}));
    engineObj->Update(0.016f);
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected"}));
}

TEST_F(Server, FlagsAndUnknownTypes) {
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    // Encryption flag 2 counts as clear.
    Bytes p = Data("ChatMsg");
    p[2] = 2;
    transport->Push(ENetworkEvent::DataEvent, 1, p);
    // A compression type without a compressor.
    Bytes q = Data("ChatMsg");
    q[3] = 1;
    q[4] = 5;
    transport->Push(ENetworkEvent::DataEvent, 1, q);
    // Not gzip at all.
    Bytes g = Data("ChatMsg");
    // The type byte stays 0, which selects gzip, and the plain body then fails to unpack.
    g[3] = 1;
    transport->Push(ENetworkEvent::DataEvent, 1, g);
    transport->Push(ENetworkEvent::DataEvent, 1, Data("NoSuchMessage"));
    engineObj->Update(0.016f);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("不支持的压缩方式：5"));
    EXPECT_TRUE(log.Contains("No msgType:NoSuchMessage"));
    // Packets q and g are missing, yet the one after them arrives in the same Update: a failed
    // decompression costs only its own packet. An unregistered type still reaches the handler,
    // with a null message.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"connected", "msg:ChatMsg", "msg:NoSuchMessage(none)"}));
}

TEST_F(Server, DataPacketsCarryCounterOneThenTwoAndHeartbeatsAreAnswered) {
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 3);
    transport->Push(ENetworkEvent::DataEvent, 3, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 1, {}));
    transport->Push(ENetworkEvent::DataEvent, 3, MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 0, 0, 0, 3, Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    std::shared_ptr<Session> session;
    // The connect event is only queued so far, so a listener added here is still in time to catch
    // the session.
    engineObj->OnPeerConnected.Add(&session, [&](std::shared_ptr<Session> s) { session = s; });
    engineObj->Update(0.016f);
    ASSERT_NE(session, nullptr);
    auto sent = transport->TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    // Property 1 is answered with an empty property 2 packet, and property 3 with property 4
    // carrying the same eight bytes back.
    EXPECT_EQ(sent[0].data, (Bytes{0, 2, 0, 0, 0}));
    EXPECT_EQ(sent[1].data, (Bytes{0, 4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    nettest::ChatMsg m;
    m.text = "x";
    engineObj->Send(session, m);
    engineObj->Send(session, m);
    engineObj->Update(0.016f);
    sent = transport->TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    for (uint8_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].id, 3);
        ASSERT_GE(sent[i].data.size(), 9u);
        // Nine bytes are the five header bytes plus a four-byte big-endian counter. It starts at
        // 1, so the ninth byte is i + 1; the heartbeat replies above did not use up a number.
        EXPECT_EQ(Bytes(sent[i].data.begin(), sent[i].data.begin() + 9), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, uint8_t(i + 1)}));
    }
}

TEST_F(Server, SendDataWithoutSerializerOrAfterStop) {
    cfg->AddMsgSerializer(nullptr);
    Build();
    nettest::ChatMsg m;
    auto s = std::make_shared<Session>(1);
    EXPECT_FALSE(engineObj->SendData(s, std::nullopt, m));
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("No INetMsgSerializer!"));
    engineObj->Stop();
    EXPECT_TRUE(transport->destroyed);
    EXPECT_FALSE(engineObj->SendData(s, std::nullopt, m));
    engineObj->Update(0.016f);  // does nothing after Stop
}

TEST_F(Server, RandomDataPacketsAreDroppedWithoutACrash) {
    cfg->SetMsgCompress("gzip");
    cfg->EnableEncryption();
    Build();
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    // A fixed seed makes the packets the same in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte is used because the low bits of
    // such a generator have short cycles.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    for (int i = 0; i < 2000; ++i) {
        Bytes p(size_t(next() % 64));
        for (auto& b : p) b = next();
        if (p.size() >= 5) {
            // A random header would nearly always fail the version check. Setting version 0, a
            // property from 0 to 4, flags of 0 or 1 and type 0 lets the random body get past the
            // header into the later decoding steps.
            p[0] = 0;
            p[1] = uint8_t(next() % 5);
            p[2] = next() % 2;
            p[3] = next() % 2;
            p[4] = 0;
        }
        transport->Push(ENetworkEvent::DataEvent, 1, p);
    }
    engineObj->Update(0.016f);
    engineObj->Update(0.016f);
    // Sent clear and uncompressed although both features are enabled in the configuration: reading
    // goes by the flags in the packet.
    transport->Push(ENetworkEvent::DataEvent, 1, Data("ChatMsg"));
    // Each failed decoding ends a dispatch pass; the good message comes through in time.
    for (int i = 0; i < 2100 && handler->calls.back() != "msg:ChatMsg"; ++i) engineObj->Update(0.016f);
    EXPECT_EQ(handler->calls.back(), "msg:ChatMsg");
}

TEST(Engine, MissingConfigurationThrows) {
    try {
        NetworkServerManager m(nullptr);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "NetConfiguration is null ! ");
    }
}

TEST(MsgPackest, WriteAndParse) {
    Bytes p = MsgPackest::Write2Bytes(ByteOrder::BIG_ENDIAN_ORDER, 1, 1, 0, 4, Bytes{9});
    // The property argument comes last but is written second, right after the version: arguments
    // 1, 1, 0, 4 give bytes 0, 4, 1, 1, 0 and then the body.
    EXPECT_EQ(p, (Bytes{0, 4, 1, 1, 0, 9}));
    MsgPackest m(ByteOrder::BIG_ENDIAN_ORDER, nullptr, Bytes{0, 0, 0, 0, 0});
    EXPECT_TRUE(m.contents.empty());
}

// ---- Client heartbeat on the virtual clock (single-thread mode: Update ticks it)

struct Client : ::testing::Test {
    // Brings the client to the connected state: Connect starts the attempt and the pushed connect
    // event completes it in Update. That Update passes no time, and TakeSent throws away what was
    // sent so far, so the tests count from a clean start.
    Client() {
        transport = std::make_shared<FakeTransport>(false);
        cfg = ClientConfiguration::NewDefaultConfiguration(transport, std::make_shared<NetCustomSerializer>(),
                                                           std::make_shared<RecordingHandler>());
        cfg->DisableMultithreading();
        client = std::make_unique<NetworkClientManager>(cfg);
        client->Start();
        client->Connect("127.0.0.1", 1);
        transport->Push(ENetworkEvent::ConnectEvent, 0);
        client->Update(0);
        transport->TakeSent();
    }
    EngineLogScope scope;
    testsupport::LogCapture log;
    std::shared_ptr<FakeTransport> transport;
    std::shared_ptr<ClientConfiguration> cfg;
    std::unique_ptr<NetworkClientManager> client;
};

// Sixteen ticks of 0.5 s separate the heartbeats, which is 8 s of passed-in time. No answer comes,
// and at tick 79, one interval after the fourth heartbeat at 63, the client drops the connection
// instead of sending a fifth.
TEST_F(Client, SilentServerGetsFourHeartbeatsThenATimeoutDrop) {
    std::vector<int> heartbeatTicks;
    int dropTick = -1;
    for (int tick = 1; tick <= 90; ++tick) {
        client->Update(0.5f);
        for (auto& s : transport->TakeSent())
            if (s.data == Bytes{0, 1, 0, 0, 0}) heartbeatTicks.push_back(tick);
        if (dropTick < 0 && !transport->disconnects.empty()) dropTick = tick;
    }
    EXPECT_EQ(heartbeatTicks, (std::vector<int>{15, 31, 47, 63}));
    EXPECT_EQ(dropTick, 79);
    // The loop runs on to tick 90, which shows that the drop is requested only once.
    ASSERT_EQ(transport->disconnects.size(), 1u);
    EXPECT_EQ(transport->disconnects[0].second, EDisconnectReason::Timeout);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("ClientHeardBeatUpdate Disconnect! lostCount:5"));
    EXPECT_EQ(client->GetSession()->statistics()->SendHeatBeatPackets(), 0);  // statistics are off here
}

TEST_F(Client, AnsweringServerGetsOneHeartbeatEverySixteenTicks) {
    std::vector<int> heartbeatTicks;
    for (int tick = 1; tick <= 70; ++tick) {
        client->Update(0.5f);
        for (auto& s : transport->TakeSent()) {
            if (s.data != Bytes{0, 1, 0, 0, 0}) continue;
            heartbeatTicks.push_back(tick);
            // The answer is queued during this tick and read by the next Update.
            transport->Push(ENetworkEvent::DataEvent, 0, Bytes{0, 2, 0, 0, 0});
        }
    }
    EXPECT_EQ(heartbeatTicks, (std::vector<int>{15, 31, 47, 63}));
    EXPECT_TRUE(transport->disconnects.empty());
}

TEST_F(Client, ConnectStateAndSendRules) {
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(client->ConnectState(), NetConnectState::Connected);
    EXPECT_FALSE(client->Connect("127.0.0.1", 1));
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("client is connected!"));
    EXPECT_EQ(client->Ping(), -1);
    client->Disconnect();
    ASSERT_EQ(transport->disconnects.back().second, EDisconnectReason::DisconnectPeerCalled);
    // The test plays the transport's part here: it pushes the disconnect event, and the Update
    // after it carries the client to DisConnected.
    transport->Push(ENetworkEvent::DisconnectEvent, 0, {}, EDisconnectInfo(EDisconnectReason::DisconnectPeerCalled, 0));
    client->Update(0);
    EXPECT_EQ(client->ConnectState(), NetConnectState::DisConnected);
    nettest::ChatMsg m;
    EXPECT_FALSE(client->Send(m));
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("Client not Connected!"));
    EXPECT_TRUE(log.Contains("Client DisconnectedEvent :ConnectionId:0 disconnectInfo:DisconnectPeerCalled"));
    // Connect while connecting returns false.
    transport->connectResult = true;
    EXPECT_TRUE(client->Connect("127.0.0.1", 1));
    EXPECT_FALSE(client->Connect("127.0.0.1", 1));
    // One connect from the fixture and one from here. The two refused calls, while connected and
    // while connecting, never reached the transport.
    EXPECT_EQ(transport->connects, 2);
}

}  // namespace
