// The game connection against a real local WebSocket peer.
#include <gtest/gtest.h>

#include "ConnectionFixture.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "game/Network.h"
#include "game/Protocols.h"
#include "support/LogCapture.h"
#include "support/WsTestPeer.h"
#include "support/peers/GameServer.h"

using namespace gametest;

namespace {

// Exercises the game connection from connect to close: how requests are framed and scrambled, how
// received frames are queued, thinned, capped and decoded, and how closes and lost sockets are
// reported. Most tests push frames from a local WebSocket peer or hand them straight to OnMessage,
// then run engine frames until the event handlers have recorded the decoded messages. Decoding
// happens in engine frames, so nothing is seen until some are pumped. The last test uses the local
// game server instead, to mix sends and closes over many rounds.
const NetworkHelper::Key c_secret = {0xA1, 0x02, 0xB3, 0x04, 0xC5, 0x06, 0xD7, 0x08,
                                     0xE9, 0x0A, 0xFB, 0x0C, 0x1D, 0x0E, 0x2F, 0x10};

// Records, per decoded message, its id, a value and the frame it came in.
struct Seen {
    std::string id;
    std::int64_t value = 0;
    int frame = 0;
    // True if the marker's LateUpdate had already run in the frame in which the message was
    // decoded.
    bool afterLateUpdate = false;
};

// Notes in which frame LateUpdate last ran, to tell "end of frame" apart.
class LateMarker : public engine::Behaviour {
public:
    // Starts at -1 so that it matches no real frame before the first LateUpdate.
    static inline int s_lateFrame = -1;
    void LateUpdate() override { s_lateFrame = engine::Time::frameCount; }
};

// Connects the shared Network to a peer of its own and records three kinds of decoded message,
// along with connects and errors, for the tests to compare.
class NetworkTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // With echo on, the client's own requests would come back to it as received frames.
        peer.SetEcho(false);
        network = Network::Instance();
        ProtocolRegister::RegistAllProtocols(
            [this](const std::string& id, ProtocolFactory f) { network->AddProtocol(id, std::move(f)); });
        engine::GameObject::Create("late")->AddComponent<LateMarker>();
        // Compares the marker's frame with the current one at the moment of decoding; doing it
        // later in the test would be too late. The callbacks below each hold a copy of this
        // lambda.
        auto record = [this](const std::string& id, std::int64_t v) {
            seen.push_back({id, v, engine::Time::frameCount, LateMarker::s_lateFrame == engine::Time::frameCount});
        };
        EventHelper::On(GameEvents::sGoldUpdate, Callback<GoldUpdateProtocol*>::Bind(this, [record](GoldUpdateProtocol* m) {
                            record("sGoldUpdate", m->currentGold);
                        }));
        EventHelper::On(GameEvents::sServerTimestamp,
                        Callback<ServerTimestampProtocol*>::Bind(
                            this, [record](ServerTimestampProtocol* m) { record("sServerTimestamp", m->time); }));
        EventHelper::On(GameEvents::sNoUser, Callback<>::Bind(this, [record] { record("sNoUser", 0); }));
        EventHelper::On(GameEvents::Connected, Callback<>::Bind(this, [this] { ++connected; }));
        EventHelper::On(GameEvents::Error, Callback<std::string>::Bind(this, [this](std::string e) { errors.push_back(e); }));
    }

    // Waits for a new Connected event as well as the open state, so a second call in one test
    // can't pass on the first connection's event. A failed ASSERT here leaves only this helper,
    // not the calling test.
    void ConnectToPeer() {
        const int before = connected;
        network->Connect(peer.url());
        ASSERT_TRUE(PumpUntil([this, before] { return network->IsConnected() && connected > before; }));
    }

    testsupport::WsTestPeer peer;
    Network* network = nullptr;
    std::vector<Seen> seen;
    std::vector<std::string> errors;
    int connected = 0;
};

std::string gold(std::int64_t v) { return R"({"currentGold":)" + std::to_string(v) + R"(,"variance":1})"; }

}  // namespace

TEST_F(NetworkTest, OpenRaisesConnetedAndPushesAreDecodedOnePerFrameAtItsEnd) {
    testsupport::LogCapture log;
    ConnectToPeer();
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(log.Contains("SERVER CONNECTED!"));
    for (int i = 1; i <= 4; ++i) peer.Push(PushFrame("sGoldUpdate", gold(i)));
    ASSERT_TRUE(PumpUntil([this] { return seen.size() == 4; }));
    // Rising frame numbers show that no two messages were decoded in the same frame, and the
    // values show that they kept the order in which they were pushed.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].value, static_cast<std::int64_t>(i + 1));
        EXPECT_TRUE(seen[i].afterLateUpdate) << i;
        if (i) {
            EXPECT_GT(seen[i].frame, seen[i - 1].frame);
        }
    }
}

TEST_F(NetworkTest, RequestFramesAreLengthPrefixedAndLoginSwitchesTheKeyWhenQueued) {
    ConnectToPeer();
    // Setting the key does not apply it yet: the request sent next still goes out under zeros, and
    // so does the login frame itself.
    network->SetLoginKey(std::vector<std::uint8_t>(c_secret.begin(), c_secret.end()));
    ExcavateProtocol excavate;
    excavate.times = 10;
    network->Send(excavate);
    LoginProtocol login;
    login.roleId = 42;
    auto op = network->Send(login);
    // Switched before the send has even completed: any reply is read with it.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(NetworkHelper::SECRET, c_secret);
    network->Send(excavate);
    ASSERT_TRUE(peer.WaitForReceived(3));
    const auto received = peer.Received();
    // The first two bytes are the text's length, low byte first: "cExcavate 10" has 12 characters,
    // hence 0x0C 0x00.
    EXPECT_EQ(received[0], (Bytes{0x0C, 0x00, 'c', 'E', 'x', 'c', 'a', 'v', 'a', 't', 'e', ' ', '1', '0'}));
    EXPECT_EQ(received[1], RequestFrame("_login  42"));
    EXPECT_EQ(received[2], RequestFrame("cExcavate 10", c_secret));

    // Pushed frames have to be scrambled with the new key too, because the client now reads with
    // it.
    peer.Push(PushFrame("sGoldUpdate", gold(77), c_secret));
    ASSERT_TRUE(PumpUntil([this] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].value, 77);
    ASSERT_TRUE(PumpUntil([&] { return op->isDone(); }));
    EXPECT_FALSE(op->failed());
}

TEST_F(NetworkTest, SendWithoutAnOpenConnectionShowsTheNoticeAndFails) {
    ExcavateProtocol excavate;
    excavate.times = 1;
    // The failure is reported twice, by the exception to the caller and by one notice to the
    // player.
    try {
        network->Send(excavate);
        ADD_FAILURE() << "sent without a connection";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Remote server has closed the connection!");
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].content, "Remote server has closed the connection!");
    EXPECT_FLOAT_EQ(notices[0].time, 0.75f);
    EXPECT_EQ(peer.connections(), 0);
}

TEST_F(NetworkTest, TimestampRunsAreThinnedOnlyWhenMoreThanThirtyFramesWait) {
    struct Case {
        int total;
        int runStart, runLength;  // timestamp frames at [runStart, runStart + runLength)
        size_t expected;
    };
    // In the first case, frames 10 to 14 shrink to frame 14, so 31 - 4 = 27 remain. The second has
    // just 30 frames and keeps them all. The third is one run of 40 that leaves only frame 39. In
    // the fourth, the run ends the batch and loses one frame of two.
    for (const Case& c : {Case{31, 10, 5, 27}, Case{30, 10, 5, 30}, Case{40, 0, 40, 1}, Case{31, 29, 2, 30}}) {
        seen.clear();
        ConnectToPeer();
        for (int i = 0; i < c.total; ++i) {
            const bool ts = i >= c.runStart && i < c.runStart + c.runLength;
            // Handing the frames over directly puts the whole batch in the queue before an engine
            // frame runs; sent through the socket, they could arrive in smaller batches. Both
            // kinds carry their index as value, so a single list shows order and gaps.
            network->OnMessage(ts ? PushFrame("sServerTimestamp", R"({"time":)" + std::to_string(i) + R"(,"date":0})")
                                  : PushFrame("sGoldUpdate", gold(i)));
        }
        // Waiting for an empty queue as well lets any surplus message arrive and be counted,
        // instead of stopping at the expected number.
        ASSERT_TRUE(PumpUntil([&] { return seen.size() >= c.expected && network->PendingCount() == 0; }));
        EXPECT_EQ(seen.size(), c.expected) << c.total;
        // Order kept; a thinned run leaves its last frame where it began.
        std::vector<std::int64_t> expected;
        for (int i = 0; i < c.total; ++i) {
            const bool ts = i >= c.runStart && i < c.runStart + c.runLength;
            // Only the last frame of a run survives, and only batches above 30 are thinned at all.
            const bool thinned = c.total > 30 && ts && i != c.runStart + c.runLength - 1;
            if (!thinned) expected.push_back(i);
        }
        std::vector<std::int64_t> values;
        for (const auto& s : seen) values.push_back(s.value);
        EXPECT_EQ(values, expected) << c.total;
    }
}

TEST_F(NetworkTest, IdenticalFramesInALongBatchAreAllKept) {
    ConnectToPeer();
    // 31 frames are enough to start the thinning, so this shows that equal content alone does not
    // get a frame dropped.
    for (int i = 0; i < 31; ++i) network->OnMessage(PushFrame("sGoldUpdate", gold(5)));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 31; }));
}

TEST_F(NetworkTest, BadFramesAreLoggedAndDroppedAndTheConnectionCarriesOn) {
    ConnectToPeer();
    testsupport::LogCapture log;
    // Of the eight frames, five log an error, the unknown id logs a warning, and two are decoded.
    // The good frame comes last, so once it is seen the others have been dealt with.
    const std::vector<Bytes> frames = {
        Bytes{0x42},                                               // no element
        Bytes{0x42, 0x03, 'x', 0x0F, '{', '}'},                    // absent id
        PushFrame("sBogus", "{}"),                                 // unknown id
        PushFrame("sGoldUpdate", R"({"currentGold":)"),            // not JSON
        PushFrame("sGoldUpdate", R"({"currentGold":"many"})"),     // does not fit
        PushFrame("sGoldUpdate", "", {}, false),                   // no parameters
        PushFrame("sNoUser", "", {}, false),                       // needs none
        PushFrame("sGoldUpdate", gold(9)),
    };
    for (const auto& f : frames) peer.Push(f);
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].id, "sNoUser");
    EXPECT_EQ(seen[1].value, 9);
    EXPECT_EQ(log.Errors().size(), 5u);
    EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 1u);  // the unknown id
    EXPECT_TRUE(log.Contains("sBogus"));
    EXPECT_TRUE(network->IsConnected());
}

TEST_F(NetworkTest, AServerCloseIsLoggedAndAReconnectGetsItsOwnReceiveTask) {
    testsupport::LogCapture log;
    ConnectToPeer();
    peer.CloseClient(1000);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("SERVER CLOSED!"); }));
    EXPECT_TRUE(log.Contains("WebSocketCloseCode: Normal"));
    EXPECT_FALSE(network->IsConnected());
    ExcavateProtocol excavate;
    // A closed client still exists at this point, yet sending on it fails just as it does with no
    // connection.
    EXPECT_THROW(network->Send(excavate), std::runtime_error);

    ConnectToPeer();
    EXPECT_EQ(connected, 2);
    peer.Push(PushFrame("sGoldUpdate", gold(3)));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    // The message can arrive only if something is reading from the new socket, not just from the
    // one that closed.
    EXPECT_EQ(seen[0].value, 3);
}

TEST_F(NetworkTest, ALostSocketRaisesErrorWithItsText) {
    testsupport::LogCapture log;
    ConnectToPeer();
    peer.DropClient();
    // Unlike a close with a code, a dropped socket has to raise the Error event and log an error.
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty() && !network->IsConnected(); }));
    EXPECT_FALSE(errors[0].empty());
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(NetworkTest, DisconnectClosesAndDropsTheClient) {
    ConnectToPeer();
    auto op = network->Disconnect();
    ASSERT_TRUE(op);
    // The client is dropped some frames after the call, once the close is through.
    ASSERT_TRUE(PumpUntil([&] { return network->Connection() == nullptr; }));
    EXPECT_TRUE(op->isDone());
    // The peer notes the close on its own thread, maybe a little later.
    ASSERT_TRUE(PumpUntil([&] { return peer.clientCloseCode() != 0; }));
    EXPECT_EQ(peer.clientCloseCode(), 1000);
    // With no client left there is nothing to close, so no operation is returned.
    EXPECT_EQ(network->Disconnect(), nullptr);
}

TEST_F(NetworkTest, QuitClosesTheSocket) {
    ConnectToPeer();
    engine::Engine::SendQuit();
    ASSERT_TRUE(PumpUntil([&] { return !network->IsConnected() && peer.clientCloseCode() != 0; }));
    // Quitting closes the socket but keeps the client object, whereas Disconnect drops it.
    EXPECT_NE(network->Connection(), nullptr);
}

TEST_F(NetworkTest, ASecondNetworkDestroysItselfAndAddProtocolReplaces) {
    // The reference turns false once its component is destroyed, which is how the test sees the
    // second instance go after one frame.
    engine::Ref<Network> second(engine::GameObject::Create("second")->AddComponent<Network>());
    engine::Engine::RunFrame(0.016f);
    EXPECT_FALSE(second);
    EXPECT_EQ(Network::Instance(), network);

    ConnectToPeer();
    network->AddProtocol<NoUserProtocol>("sGoldUpdate");  // the last mapping wins
    peer.Push(PushFrame("sGoldUpdate", gold(1)));
    // NoUserProtocol raises "sNoUser" whatever id it came under.
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].id, "sNoUser");
}

TEST_F(NetworkTest, FramesWaitingToBeDecodedAreCappedWithALoggedDrop) {
    testsupport::LogCapture log;
    // No engine frame runs in this test, so nothing is decoded and the queue can only grow.
    // MessageFilter is called by hand to move the received frames into it.
    for (std::size_t i = 0; i < Network::c_maxPending; ++i) network->OnMessage(PushFrame("sGoldUpdate", gold(5)));
    network->MessageFilter();
    EXPECT_EQ(network->PendingCount(), Network::c_maxPending);
    // Exactly 4096 waiting frames still fit; the drop starts with the next one.
    EXPECT_FALSE(log.Contains("received frames dropped"));
    // All five find the queue full, so they are dropped and logged as one count.
    for (int i = 0; i < 5; ++i) network->OnMessage(PushFrame("sGoldUpdate", gold(6)));
    network->MessageFilter();
    EXPECT_EQ(network->PendingCount(), Network::c_maxPending);
    EXPECT_TRUE(log.Contains("game frames waiting to be decoded reached 4096: 5 received frames dropped"));
}

// A hostile server: each way of misbehaving ends (or spares) this connection
// cleanly, and the next connection works.
TEST_F(NetworkTest, ConnectionSurvivesA16MiBFrameWithATooBigCloseAndConnectsAgain) {
    testsupport::LogCapture log;
    ConnectToPeer();
    // 16 << 20 is 16777216 bytes, sixteen times the limit of 1048576 named in the error.
    peer.Push(Bytes(16u << 20, 0x42));
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty() && !network->IsConnected(); }));
    EXPECT_EQ(errors[0], "WebSocket message larger than 1048576 bytes refused");
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("WebSocketCloseCode: TooBig"); }));

    ConnectToPeer();
    peer.Push(PushFrame("sGoldUpdate", gold(4)));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].value, 4);
}

TEST_F(NetworkTest, ConnectionSurvivesAFrameEveryMillisecondForTenSeconds) {
    ConnectToPeer();
    constexpr int kFrames = 10000;
    // 10000 frames at one per millisecond take about ten seconds of real time, so the waits below
    // are given longer limits.
    peer.PushEvery(PushFrame("sServerTimestamp", R"({"time":77,"date":0})"), std::chrono::milliseconds(1), kFrames);
    ASSERT_TRUE(PumpUntil([&] { return peer.pacedSent() == kFrames; }, std::chrono::seconds(120)));
    // Sent after the flood as an end mark: order is kept, so seeing it means that the timestamps
    // ahead of it have been decoded or thinned away.
    peer.Push(PushFrame("sGoldUpdate", gold(8)));
    ASSERT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back().id == "sGoldUpdate"; }, std::chrono::seconds(60)));
    EXPECT_EQ(seen.back().value, 8);
    EXPECT_EQ(seen.front().id, "sServerTimestamp");
    EXPECT_TRUE(network->IsConnected());
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(NetworkTest, ConnectionSurvivesACloseInTheMiddleOfAFrame) {
    ConnectToPeer();
    // A binary frame that announces 1000 bytes, ten of them sent, then the socket goes.
    Bytes start = {0x82, 126, 0x03, 0xE8};
    start.insert(start.end(), 10, 0x42);
    peer.PushRaw(start, true);
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty() && !network->IsConnected(); }));
    // Finding the prefix at position 0 means the text starts with it; what follows is left open
    // because it depends on the system's error.
    EXPECT_EQ(errors[0].rfind("WebSocket read failed: ", 0), 0u) << errors[0];
    EXPECT_TRUE(seen.empty());

    ConnectToPeer();
    peer.Push(PushFrame("sGoldUpdate", gold(5)));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].value, 5);
}

// Sends, sends that fail and closes from both ends, many times over against
// the local game server: no two writes (or a write and a close) ever overlap
// on a stream, which the stream's own checks abort on; each connection ends
// with the game seeing it closed, and the server still serves afterwards.
namespace {
// Leaves out NetworkTest's peer and event handlers, because the test brings a server of its own.
class NetworkAgainstTheGameServer : public ConnectionFixture {};
}  // namespace

TEST_F(NetworkAgainstTheGameServer, SendsFailedSendsAndClosesFromBothEndsNeverOverlap) {
    peers::GameServer server;
    Network* network = Network::Instance();
    int failedSends = 0;
    // A refused send throws and is counted, so the loop goes on with the next one.
    auto sendSome = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ExcavateProtocol excavate;
            try {
                network->Send(excavate);
            } catch (const std::runtime_error&) {
                ++failedSends;
            }
        }
    };
    constexpr int kRounds = 120;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        network->Connect(server.Url());
        ASSERT_TRUE(PumpUntil([&] { return network->IsConnected(); }));
        // 120 rounds over four cases give each way of closing 30 turns.
        switch (round % 4) {
            case 0:  // the server closes as soon as the client is open
                server.CloseConnections();
                sendSome(3);
                break;
            case 1:  // the server closes while requests are on their way
                sendSome(4);
                server.CloseConnections();
                break;
            case 2:  // the client closes, then sends that fail
                sendSome(2);
                network->Disconnect();
                sendSome(2);
                break;
            case 3:  // both close at once
                sendSome(3);
                network->Disconnect();
                server.CloseConnections();
                break;
        }
        ASSERT_TRUE(PumpUntil([&] {
            auto c = network->Connection();
            // Two end states count: Disconnect drops the client, while a close by the server alone
            // can leave it in place as Closed.
            return !c || c->State() == engine::WebSocketState::Closed;
        }));
        // The connection is gone by now, so this send has to fail. That gives at least one failure
        // per round, whatever the timing did to the sends before it.
        sendSome(1);
    }
    // Only a lower bound can be checked, since sends that race with a close may or may not fail.
    // The notices have to match the failures exactly.
    EXPECT_GE(failedSends, kRounds);
    EXPECT_EQ(notices.size(), static_cast<std::size_t>(failedSends));
    network->Connect(server.Url());
    ASSERT_TRUE(PumpUntil([&] { return network->IsConnected(); }));
}
