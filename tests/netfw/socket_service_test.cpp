/*
 * Drives SocketService over real loopback connections and checks the exact run of connection
 * states it reports. Most cases build a Transport, whose Recorder collects states and received
 * bytes through the two callbacks, then set an address, call Connect and poll with WaitUntil,
 * because the outcome is not assumed to be there when Connect returns. State lists are mostly
 * compared whole, so an extra, missing or reordered report fails the test.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include "NetfwFixture.h"
#include "netfw/SocketService.h"
#include "support/LogCapture.h"
#include "support/peers/FwJsonPeer.h"
#include "support/peers/RawStreamPeer.h"

using nettest::Recorder;
using nettest::WaitUntil;

namespace {
using S = NetworkState;

// A port with nothing listening on it.
int ClosedPort() {
    // Port 0 makes the system pick a free port. The acceptor closes when it goes out of scope on
    // return, so a later connect to that number finds no listener.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// The recorder is declared before the socket so that it is destroyed after it; the callbacks can
// then still reach it while the socket shuts down.
struct Transport {
    Recorder rec;
    SocketService socket;
    Transport() {
        socket.m_connectStatusCallback = rec.StateSink();
        socket.m_byteCallBack = rec.ByteSink();
        socket.Init();
    }
};
}  // namespace

namespace {
using SocketServiceTest = nettest::NetfwFixture;
using SocketBaseTest = nettest::NetfwFixture;
}  // namespace

TEST_F(SocketServiceTest, ConnectsSendsAndReceivesOverTcp) {
    peers::RawStreamPeer peer;
    Transport t;
    t.socket.SetIPAddress("127.0.0.1", peer.port());
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load(); }));
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::Connecting, S::Connected}));
    t.socket.Send({'a', 'b', 'c'});
    ASSERT_TRUE(peer.WaitReceivedAtLeast(3));
    EXPECT_EQ(peer.Received(), "abc");
    ASSERT_TRUE(peer.Send("hello&"));
    // A TCP stream may deliver the text in pieces, so the wait is for the full content and not for
    // the first bytes.
    ASSERT_TRUE(WaitUntil([&] { return t.rec.Bytes() == "hello&"; }));
    t.socket.Close();
    // There is no wait here: the break has to be reported by the time Close returns.
    EXPECT_EQ(t.rec.States().back(), S::ConnectBreak);
    EXPECT_FALSE(t.socket.isConnect);
}

TEST_F(SocketServiceTest, UnreachableServerReportsFailureAndStaysDisconnected) {
    testsupport::LogCapture log;
    Transport t;
    const int port = ClosedPort();
    t.socket.SetIPAddress("127.0.0.1", port);
    t.socket.Connect();
    // isConnect is false both before and after a failed attempt, so the second reported state is
    // what shows that the attempt has ended.
    ASSERT_TRUE(WaitUntil([&] { return t.rec.States().size() >= 2; }));
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::Connecting, S::FaildToConnect}));
    EXPECT_FALSE(t.socket.isConnect);
    t.socket.Close();
    engine::Debug::DrainMainThreadQueue();
    // rfind with start position 0 matches only at the beginning, which leaves the system's own
    // error text after the last colon unchecked.
    bool logged = false;
    for (const auto& e : log.Errors())
        logged |= e.rfind("IP :127.0.0.1 Port: " + std::to_string(port) + " :", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(SocketServiceTest, ConnectWhileConnectedBreaksThenConnectsAgain) {
    peers::RawStreamPeer peer;
    Transport t;
    t.socket.SetIPAddress("127.0.0.1", peer.port());
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load(); }));
    t.socket.Connect();
    // isConnect may still be true from the first connection, so it cannot signal the second one.
    // Five states can: two for the first connect, one break, two for the second.
    ASSERT_TRUE(WaitUntil([&] { return t.rec.States().size() >= 5; }));
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::Connecting, S::Connected, S::ConnectBreak, S::Connecting, S::Connected}));
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Accepted() == 2; }));
}

TEST_F(SocketServiceTest, CloseWithoutConnectStillReportsBreak) {
    Transport t;
    t.socket.Close();
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::ConnectBreak}));
}

TEST_F(SocketServiceTest, PeerClosingIsOneBreakNotASpin) {
    peers::RawStreamPeer peer;
    Transport t;
    t.socket.SetIPAddress("127.0.0.1", peer.port());
    t.socket.Connect();
    // The client side can be connected before the peer has accepted; waiting for both ends makes
    // sure DropClient has a connection to drop.
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load() && peer.Connected(); }));
    peer.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return !t.socket.isConnect; }));
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::Connecting, S::Connected, S::ConnectBreak}));
}

TEST_F(SocketServiceTest, SendOnAClosedSocketLogsAndBreaks) {
    testsupport::LogCapture log;
    Transport t;
    t.socket.Send({'x'});
    engine::Debug::DrainMainThreadQueue();
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::ConnectBreak}));
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_EQ(log.Errors().front().rfind("Send Error: ", 0), 0u);
}

TEST_F(SocketServiceTest, UdpDatagramsBothWays) {
    peers::FwJsonPeer peer(true);
    Transport t;
    // The protocol is switched after Init has run in Transport but before Connect, which opens the
    // connection.
    t.socket.m_protocolType = ProtocolType::Udp;
    t.socket.SetIPAddress("127.0.0.1", peer.port());
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load(); }));
    std::string hb = "{\"MT\":\"HB\"}&";
    t.socket.Send(std::vector<uint8_t>(hb.begin(), hb.end()));
    ASSERT_TRUE(peer.WaitTexts(1));
    // The peer echoes heartbeats.
    ASSERT_TRUE(WaitUntil([&] { return t.rec.Bytes() == hb; }));
    t.socket.Close();
}

TEST_F(SocketBaseTest, SetIPAddressRefusesNonNumericAddresses) {
    SocketService s;
    EXPECT_THROW(s.SetIPAddress("example.invalid", 1), std::invalid_argument);
    // Reusing the same object shows that the refused address left it able to take a valid one.
    s.SetIPAddress("10.1.2.3", 99);
    EXPECT_EQ(s.endPoint.ToString(), "10.1.2.3:99");
}

TEST_F(SocketServiceTest, ConnectsAgainAfterAFailureAndAfterThePeerLeft) {
    peers::RawStreamPeer peer;
    Transport t;
    t.socket.SetIPAddress("127.0.0.1", ClosedPort());
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.rec.States().size() == 2; }));
    t.socket.SetIPAddress("127.0.0.1", peer.port());
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load() && peer.Connected(); }));
    peer.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return !t.socket.isConnect; }));
    t.socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.socket.isConnect.load(); }));
    // Seven states cover three attempts on one socket: two for the failure, two for the first
    // success, one break when the peer leaves, two for the reconnect.
    EXPECT_EQ(t.rec.States(), (std::vector<S>{S::Connecting, S::FaildToConnect, S::Connecting, S::Connected,
                                              S::ConnectBreak, S::Connecting, S::Connected}));
    t.socket.Send({'o', 'k'});
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Received() == "ok"; }));
}
