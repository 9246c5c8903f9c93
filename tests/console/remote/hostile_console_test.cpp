// The console server under hostile peers, all on 127.0.0.1. Each test states
// its bounds; every wait is bounded.

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "RemoteFixture.h"
#include "console/remote/SimplePlayerLoginHandler.h"
#include "netlib/NetFacades.h"
#include "netlib/Session.h"
#include "support/HeapInUse.h"
#include "support/RawTcpPeer.h"

using consoleclient::ConsoleClient;
using RemoteConsole::ConsoleServerStarter;
using testsupport::RawTcpPeer;

namespace {

// Runs `step` until `done` holds or `seconds` pass; true when done.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class HostileConsoleTest : public RemoteConsoleTest {
protected:
    void TearDown() override {
        RemoteConsoleTest::TearDown();
        SimpleNetManager::NetServer::SetLimits({});
    }
    bool StartWith(SimpleNetCore::TcpServerLimits limits) {
        SimpleNetManager::NetServer::SetLimits(limits);
        return StartConsole();
    }
    // True when a logged-in client still gets the reply to a call.
    static bool Answers(ConsoleClient& c) {
        const size_t before = c.Replies().size();
        std::vector<uint8_t> f;
        consoleclient::PutStr(f, "RemoteConsole.RemoteInvoking_SystemFunction");
        c.SendRaw("UseMethod2Server", f);
        return c.WaitUntil([&] { return c.Replies().size() > before; }, Pump);
    }
    static bool Closed(RawTcpPeer& p) {
        // The refusal happens on the transport's thread; frames are pumped meanwhile.
        for (int i = 0; i < 100; ++i) {
            if (p.WaitClosed(0.05)) return true;
            Pump();
        }
        return false;
    }
};

TEST_F(HostileConsoleTest, ConnectionsBeyondTheCapAreRefusedAndLoggedInClientsGoOn) {
    // Bounds: a cap of 3 connections, a flood of 30 more, each closed within 5 s.
    ASSERT_TRUE(StartWith({3, 10000}));
    auto a = LoggedInClient();
    auto b = LoggedInClient();
    ASSERT_EQ(a->LoginCodes(), std::vector<uint32_t>{0});
    ASSERT_EQ(b->LoginCodes(), std::vector<uint32_t>{0});
    ConsoleClient anonymous;
    ASSERT_TRUE(anonymous.Connect(ConsoleServerStarter::Port()));
    ASSERT_TRUE(Answers(*a));
    std::vector<std::unique_ptr<RawTcpPeer>> flood;
    for (int i = 0; i < 30; ++i) {
        flood.push_back(std::make_unique<RawTcpPeer>());
        ASSERT_TRUE(flood.back()->Connect(ConsoleServerStarter::Port())) << i;
    }
    for (size_t i = 0; i < flood.size(); ++i) EXPECT_TRUE(Closed(*flood[i])) << "flood connection " << i;
    EXPECT_TRUE(Answers(*a));
    EXPECT_TRUE(Answers(*b));
    // The anonymous session was served all along: it can still log in.
    anonymous.Login(c_key, c_password);
    EXPECT_TRUE(anonymous.WaitUntil([&] { return !anonymous.LoginCodes().empty(); }, Pump));
    EXPECT_EQ(anonymous.LoginCodes(), std::vector<uint32_t>{0});
    EXPECT_FALSE(a->Closed());
    EXPECT_FALSE(b->Closed());
}

TEST_F(HostileConsoleTest, SlowAndStalledPeersAreClosedAtTheFrameDeadline) {
    // Bounds: a frame deadline of 500 ms; the trickling peer sends one byte
    // per 50 ms and is closed before its 100th byte (5 s); the stalled peer
    // announces 16,384 bytes, sends 10 and is closed within 5 s, holding at
    // most one frame meanwhile.
    ASSERT_TRUE(StartWith({8, 500}));
    auto c = LoggedInClient();
    auto* transport = dynamic_cast<SimpleNetCore::TcpFrameTransport*>(
        SimpleNetManager::NetServer::NetManager()->Transport().get());
    ASSERT_NE(transport, nullptr);
    RawTcpPeer stalled;
    ASSERT_TRUE(stalled.Connect(ConsoleServerStarter::Port()));
    std::vector<uint8_t> start{0, 0, 0x40, 0x00};
    start.resize(14, 0x5A);
    ASSERT_TRUE(stalled.Send(start));
    RawTcpPeer trickle;
    ASSERT_TRUE(trickle.Connect(ConsoleServerStarter::Port()));
    const std::vector<uint8_t> header{0, 0, 1, 0};
    int sent = 0;
    bool closed = false;
    int64_t mostHeld = 0;
    while (sent < 100 && !closed) {
        if (!trickle.Send({sent < 4 ? header[size_t(sent)] : uint8_t(sent)})) break;
        ++sent;
        Pump();
        mostHeld = std::max(mostHeld, transport->BufferedBytes());
        closed = trickle.WaitClosed(0.05);
    }
    EXPECT_TRUE(closed || Closed(trickle));
    EXPECT_LT(sent, 100);
    EXPECT_LE(mostHeld, int64_t(SimpleNetCore::TcpFrameTransport::MaxMessageSize) + 256);
    EXPECT_TRUE(Closed(stalled));
    EXPECT_TRUE(Answers(*c));
    EXPECT_FALSE(c->Closed());
}

TEST_F(HostileConsoleTest, TenThousandRandomPacketsNeitherCrashNorHangNorGrowMemory) {
    // Bounds: 10,000 packets (fields of at most 96 bytes, raw frames of at
    // most 300) from a logged-in client, an anonymous client and a raw peer;
    // heap growth under 16 MiB (the console keeps up to 20,000 log lines);
    // afterwards a call is answered and a login accepted within 5 s.
    ASSERT_TRUE(StartConsole());
    auto in = LoggedInClient();
    ConsoleClient anonymous;
    ASSERT_TRUE(anonymous.Connect(ConsoleServerStarter::Port()));
    RawTcpPeer raw;
    ASSERT_TRUE(raw.Connect(ConsoleServerStarter::Port()));
    const char* types[] = {"Login2Server",     "Logout2Server", "FunctionSwitch2Server", "ClearLog2Server",
                           "UseMethod2Server", "NoSuchMessage", ""};
    std::mt19937 rng(7741);
    auto randomBytes = [&](size_t n) {
        std::vector<uint8_t> b(n);
        for (auto& x : b) x = uint8_t(rng());
        return b;
    };
    for (int i = 0; i < 60; ++i) Pump();
    const size_t heapBefore = testsupport::HeapInUse();
    int reconnects = 0;
    for (int n = 0; n < 10000; ++n) {
        const int who = int(rng() % 3);
        const std::string type = types[rng() % (sizeof types / sizeof *types)];
        // Login attempts from the logged-in client would log it out; keep it in.
        if (who == 0 && (type == "Login2Server" || type == "Logout2Server")) continue;
        if (who == 0) in->SendRaw(type, randomBytes(rng() % 97));
        else if (who == 1) anonymous.SendRaw(type, randomBytes(rng() % 97));
        else if (!raw.SendFrame(randomBytes(rng() % 301)) || !raw.Drain()) {
            ASSERT_LT(++reconnects, 200);
            ASSERT_TRUE(raw.Connect(ConsoleServerStarter::Port()));
        }
        if (n % 50 == 0) Pump();
    }
    for (int i = 0; i < 60; ++i) Pump();
    const size_t heapAfter = testsupport::HeapInUse();
    EXPECT_LT(heapAfter, heapBefore + 16u * 1024 * 1024) << "heap grew by " << (heapAfter - heapBefore);
    ASSERT_FALSE(in->Closed());
    EXPECT_TRUE(Answers(*in));
    // The storm's own logins may spend 127.0.0.1's login budget (a fast run
    // gets more of them in before the refused client is closed); a peer at
    // another address must still get in.
    ConsoleClient late;
    ASSERT_TRUE(late.Connect(ConsoleServerStarter::Port(), "127.0.0.2"));
    late.Login(c_key, c_password);
    ASSERT_TRUE(late.WaitUntil([&] { return !late.LoginCodes().empty(); }, Pump));
    EXPECT_EQ(late.LoginCodes(), std::vector<uint32_t>{0});
}

TEST_F(HostileConsoleTest, RateLimitedRefusalsCountTowardTheThreeThatClose) {
    WriteDefaultSettings();
    std::vector<int64_t> closed;
    RemoteConsole::SimplePlayerLoginHandler handler(
        [](const SimpleNetCore::Session&) { return "10.0.0.9"; },
        [&](const SimpleNetCore::Session& s) { closed.push_back(s.ConnectionId()); });
    SimpleNetManager::Login2Server right;
    right.key = c_key;
    right.password = netlibpeer::NetlibPeer::PasswordDigest(c_password);
    std::shared_ptr<SimpleNetManager::Player> player;
    std::vector<std::shared_ptr<SimpleNetCore::Session>> keep;
    for (int i = 0; i < RemoteConsole::SimplePlayerLoginHandler::c_maxAttemptsPerWindow; ++i) {
        keep.push_back(std::make_shared<SimpleNetCore::Session>(i + 1));
        ASSERT_EQ(handler.LoginLogic(right, keep.back(), player), 0u) << i;
    }
    // Over the limit: even the right credential is refused, and the third refusal closes.
    auto s = std::make_shared<SimpleNetCore::Session>(99);
    for (int i = 0; i < RemoteConsole::SimplePlayerLoginHandler::c_maxRefusals; ++i)
        EXPECT_EQ(handler.LoginLogic(right, s, player), 102u) << i;
    EXPECT_EQ(player, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !closed.empty(); }, [&] { handler.Update(); }, 5));
    EXPECT_EQ(closed, std::vector<int64_t>{99});
    // A wrong password and two rate-limited attempts close as well.
    auto t = std::make_shared<SimpleNetCore::Session>(100);
    SimpleNetManager::Login2Server wrong = right;
    wrong.password = "x";
    EXPECT_EQ(handler.LoginLogic(wrong, t, player), 102u);
    EXPECT_EQ(handler.LoginLogic(right, t, player), 102u);
    handler.Update();
    EXPECT_EQ(closed.size(), 1u) << "closed after two refusals";
    EXPECT_EQ(handler.LoginLogic(right, t, player), 102u);
    ASSERT_TRUE(WaitUntil([&] { return closed.size() == 2; }, [&] { handler.Update(); }, 5));
    EXPECT_EQ(closed.back(), 100);
}

}  // namespace
