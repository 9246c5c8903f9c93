// Faults found in the library: each case failed before its fix.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>

#include "FakeTransport.h"
#include "NetTestUtil.h"
#include "engine/Object.h"
#include "netlib/AESUtils.h"
#include "netlib/KeyAlphabet.h"
#include "netlib/NetDebug.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/TestBehaviours.h"
#include "netlib/simpletcp/SimpleTcp.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using Bytes = std::vector<uint8_t>;

namespace {

// Sends the library's log through the engine while it lives, which is where LogCapture listens,
// and restores the defaults when a test ends or an ASSERT leaves it early.
struct EngineLog {
    EngineLog() { NetDebug::UseEngineLog(); }
    ~EngineLog() { NetDebug::UseDefaults(); }
};

TEST(AESUtils, RandomKeysMadeTogetherDifferAndUseTheWholeAlphabet) {
    // Keys made within one millisecond were equal when the generator was
    // seeded from the clock.
    std::set<std::string> keys;  // as text: g++ 12 warns wrongly on a set of byte vectors
    std::set<uint8_t> letters;
    const std::string alphabet(SimpleNetCore::kKeyAlphabet);
    // 300 keys of 32 letters make 9600 draws. Even an alphabet of 256 letters would give each
    // about 37 draws, so a letter that never turns up points to the generator and not to chance.
    for (int i = 0; i < 300; ++i) {
        Bytes k = SimpleNetManager::AESUtils::GetRandomKey(32);
        ASSERT_EQ(k.size(), 32u);
        for (uint8_t b : k) ASSERT_NE(alphabet.find(char(b)), std::string::npos) << int(b);
        letters.insert(k.begin(), k.end());
        keys.insert(std::string(k.begin(), k.end()));
    }
    EXPECT_EQ(keys.size(), 300u);
    // Holds only while the alphabet lists no letter twice, since the set counts distinct ones.
    EXPECT_EQ(letters.size(), alphabet.size());
    EXPECT_TRUE(SimpleNetManager::AESUtils::GetRandomKey(0).empty());
}

TEST(NetworkCommon, FailedListenIsReportedAndLogged) {
    EngineLog el;
    testsupport::LogCapture log;
    // Takes a port and keeps it, so the second server's start on the same number has to fail.
    nettest::EndpointPair first;
    ASSERT_GT(first.port, 0);
    auto sc = ServerConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(true),
                                                           std::make_shared<NetCustomSerializer>(),
                                                           std::make_shared<SimpleNetManager::MessageDispatcher>(true));
    NetworkServerManager second(sc);
    EXPECT_FALSE(second.Start(first.port));
    second.Stop();
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("NetStart failed")) << "no error logged";
    // The first server still listens.
    auto sc3 = ServerConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(true),
                                                            std::make_shared<NetCustomSerializer>(),
                                                            std::make_shared<SimpleNetManager::MessageDispatcher>(true));
    NetworkServerManager third(sc3);
    // Port 0 leaves the choice to the system, so this start can't collide with the first server;
    // it shows that the failed one left nothing behind that blocks a new start.
    EXPECT_TRUE(third.Start(0));
    third.Stop();
    EXPECT_TRUE(first.Connect());
}

TEST(NetworkCommon, DataOfAnUnknownConnectionSkipsOnlyThatEvent) {
    EngineLog el;
    testsupport::LogCapture log;
    auto transport = std::make_shared<nettest::FakeTransport>(true);
    auto cfg = ServerConfiguration::NewDefaultConfiguration(transport, std::make_shared<NetCustomSerializer>(),
                                                            std::make_shared<SimpleNetManager::MessageDispatcher>(true));
    cfg->DisableMultithreading();
    NetworkServerManager server(cfg);
    std::vector<int64_t> connected;
    server.OnPeerConnected.Add(&connected, [&](std::shared_ptr<Session> s) { connected.push_back(s->ConnectionId()); });
    ASSERT_TRUE(server.Start(0));
    const Bytes heartbeat{0, 1, 0, 0, 0};
    // Connection 7 never connects. Its packet stands first, so a pass that gave up on it would
    // also miss the connect and the heartbeat behind it.
    transport->Push(ENetworkEvent::DataEvent, 7, heartbeat);
    transport->Push(ENetworkEvent::ConnectEvent, 1);
    transport->Push(ENetworkEvent::DataEvent, 1, heartbeat);
    server.Update(0.016f);  // one receive pass
    engine::Debug::DrainMainThreadQueue();
    EXPECT_EQ(connected, std::vector<int64_t>{1});
    auto sent = transport->TakeSent();
    // One Update has to be enough for the answer: property 1 from connection 1 comes back to it as
    // property 2.
    ASSERT_EQ(sent.size(), 1u) << "the heartbeat after the unknown event waited for the next pass";
    EXPECT_EQ(sent[0].id, 1);
    EXPECT_EQ(sent[0].data, (Bytes{0, 2, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("connectionId :7 is not Connnected"));
    server.Stop();
}

// A channel is stored in one byte as its value times 100, so 0.44 becomes 44 and 2.55 is the
// largest value that fits. Without the clamp 2.56 would give 256, and converting a float outside
// the byte's range is undefined in C++. NaN needs its own care, since it compares false with both
// limits; it is written as 0.
TEST(NetDataWriter, ColourChannelsAreClampedToTheByteRange) {
    struct Case {
        float value;
        uint8_t byte;
    };
    const Case cases[] = {{3.0f, 255}, {-1.0f, 0},  {2.56f, 255}, {2.55f, 255}, {2.5f, 250}, {0.0f, 0},
                          {0.44f, 44}, {-0.001f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255}};
    for (const Case& c : cases) {
        NetDataWriter w;
        w.Put(engine::Color{c.value, c.value, c.value, c.value});
        ASSERT_EQ(w.Length(), 4) << c.value;
        const Bytes bytes = w.CopyData();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[size_t(i)], c.byte) << c.value;
    }
    // The issue's example arrives as the nearest colour in range.
    NetDataWriter w;
    w.Put(engine::Color{3.0f, -1.0f, 2.56f, 1.0f});
    NetDataReader r;
    r.SetSource(w);
    const engine::Color back = r.GetColor();
    // 3.0 was clamped to 255 and comes back as 2.55; -1.0 comes back as 0; 1.0 passes as 100
    // without loss.
    EXPECT_FLOAT_EQ(back.r, 2.55f);
    EXPECT_FLOAT_EQ(back.g, 0.0f);
    EXPECT_FLOAT_EQ(back.b, 2.55f);
    EXPECT_FLOAT_EQ(back.a, 1.0f);
}

TEST(NetDataReader, EveryReadStopsAtTheDataSize) {
    // Eight bytes in the array, three of them data.
    const Bytes bytes{0, 0, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD};
    // The bytes behind the limit are real memory, so a check against the array's size would let
    // wrong reads through; only the data size of 3 stops them.
    auto reader = [&] {
        NetDataReader r;
        r.SetSource(bytes, 0, 3);
        return r;
    };
    {
        NetDataReader r = reader();
        EXPECT_THROW(r.GetInt(), std::out_of_range);
        EXPECT_THROW(r.PeekInt(), std::out_of_range);
        EXPECT_THROW(r.GetString(), std::out_of_range);
        EXPECT_THROW(r.GetString(10), std::out_of_range);
        EXPECT_THROW(r.PeekString(), std::out_of_range);
        EXPECT_THROW(r.GetByteArray(), std::out_of_range);
        int32_t v = 5;
        // The Try form reports failure by its result but still overwrites the variable, here 5,
        // with 0.
        EXPECT_FALSE(r.TryGetInt(v));
        EXPECT_EQ(v, 0);
        // None of the failed reads moved the position, so a caller can go on from the same place.
        EXPECT_EQ(r.Position(), 0);
    }
    {
        NetDataReader r = reader();
        EXPECT_EQ(r.GetByte(), 0);
        EXPECT_EQ(r.GetShort(), 0);
        EXPECT_TRUE(r.EndOfData());
        EXPECT_THROW(r.GetByte(), std::out_of_range);
        EXPECT_THROW(r.PeekByte(), std::out_of_range);
        uint8_t out[1];
        EXPECT_THROW(r.GetBytes(out, 1), std::out_of_range);
    }
    {
        NetDataReader r = reader();
        r.GetByte();
        // Two bytes remain of the data, not the seven left in the array.
        EXPECT_EQ(r.GetRemainingBytes(), (Bytes{0, 0}));
        EXPECT_TRUE(r.EndOfData());
    }
    {
        // A count that fits the array but not the data.
        NetDataReader r;
        r.SetSource(bytes, 0, 4);
        // The count reads as 1, but with the limit at 4 the byte it promises, 0xAA, lies outside
        // the data.
        EXPECT_THROW(r.GetByteArray(), std::out_of_range);
        NetDataReader s;
        s.SetSource(bytes, 0, 6);
        // Again a count of 1: an int needs four bytes and only two are left before the limit of 6.
        EXPECT_THROW(s.GetIntArray(), std::out_of_range);
    }
    {
        // The whole array as data still reads.
        NetDataReader r;
        r.SetSource(bytes);
        EXPECT_EQ(r.GetInt(), 1);
        EXPECT_EQ(r.GetUInt(), 0xAABBCCDDu);
    }
}

TEST(TCPSession, ZeroLengthFrameIsDeliveredAsSoonAsItsLengthArrives) {
    SimpleTCP::TCPSession s;
    std::vector<Bytes> frames;
    s.OnRecevePackets = [&](Bytes f) { frames.push_back(std::move(f)); };
    // A frame is a four-byte big-endian length followed by its body. With length 0 no body will
    // arrive to trigger delivery, so the frame has to be handed on with its length.
    s.Feed(Bytes{0, 0, 0, 0});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].empty());
    EXPECT_EQ(s.Buffer().Length, 0);
    // A frame followed by a zero-length final frame: both at once.
    s.Feed(Bytes{0, 0, 0, 2, 'o', 'k', 0, 0, 0, 0});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], (Bytes{'o', 'k'}));
    EXPECT_TRUE(frames[2].empty());
    // Three length bytes are not a frame yet.
    s.Feed(Bytes{0, 0, 0});
    EXPECT_EQ(frames.size(), 3u);
    // The split length was kept between calls: the 1 completes it to 0, 0, 0, 1, and x is the
    // one-byte body.
    s.Feed(Bytes{1, 'x'});
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3], Bytes{'x'});
}

TEST(TestBehaviours, SceneValuesReachTheComponents) {
    // Inactive, so neither wakes (nothing listens or connects).
    const auto description = nlohmann::json::parse(R"({
        "name": "NetTest", "active": false,
        "components": [
            {"type": "TestNetworkServer", "values": {"port": 9555}},
            {"type": "TestNetworkClient",
             "values": {"port": 9556, "testKey": "200002", "testPassword": "654321"}}
        ]})");
    auto* go = engine::GameObject::CreateFromDescription(description);
    ASSERT_NE(go, nullptr);
    auto* server = go->GetComponent<SimpleNetManager::TestNetworkServer>();
    auto* client = go->GetComponent<SimpleNetManager::TestNetworkClient>();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(server->port, 9555);
    EXPECT_EQ(client->port, 9556);
    EXPECT_EQ(client->testKey, "200002");
    EXPECT_EQ(client->testPassword, "654321");
    engine::GameObject::DestroyImmediate(go);

    // Without values: the defaults.
    auto* plain = engine::GameObject::CreateFromDescription(nlohmann::json::parse(R"({
        "name": "NetTest2", "active": false,
        "components": [{"type": "TestNetworkClient"}]})"));
    auto* c = plain->GetComponent<SimpleNetManager::TestNetworkClient>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->port, 9132);
    EXPECT_EQ(c->testKey, "100001");
    EXPECT_EQ(c->testPassword, "123456");
    engine::GameObject::DestroyImmediate(plain);

    // A value of the wrong kind fails the load with its name.
    const char* bad[] = {R"({"port": "9555"})", R"({"port": 70000})", R"({"testKey": 100001})"};
    for (const char* values : bad) {
        auto d = nlohmann::json::parse(R"({"name": "Bad", "active": false, "components": [
            {"type": "TestNetworkClient"}]})");
        // Only the values are put in; the rest of the description is well formed, so the error has
        // to come from them.
        d["components"][0]["values"] = nlohmann::json::parse(values);
        EXPECT_THROW(engine::GameObject::CreateFromDescription(d), std::runtime_error) << values;
    }
}

}  // namespace
