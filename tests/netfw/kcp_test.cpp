/*
 * Tests KCP at two levels. Kcp objects are first driven by hand, with chosen clock values and an
 * in-memory link, to check fragmenting, refusals and header bytes. KCPService then talks to a
 * KcpPeer that can lose, reorder, duplicate or misaddress datagrams. The service moves forward
 * when Update is called, so the waits go through a pump, and its clock is a static that a test
 * must put back.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "NetfwFixture.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/KCPService.h"
#include "netfw/Kcp.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/peers/KcpPeer.h"

using nettest::Recorder;
using S = NetworkState;

namespace {

// Two of our KCP ends joined by an in-memory link with scripted loss, on a
// virtual millisecond clock.
struct Link {
    std::deque<std::string> toB, toA;
    // Zero turns loss off. n counts datagrams of both directions together, so with 7 the 7th, 14th
    // and 21st calls to Put are dropped, whichever end sent them.
    int lossEvery = 0;
    int n = 0;
    // Both ends need the same conversation number. The callbacks capture this, so a Link must stay
    // where it was constructed.
    Kcp a{7, [this](const uint8_t* d, size_t s) { Put(toB, d, s); }};
    Kcp b{7, [this](const uint8_t* d, size_t s) { Put(toA, d, s); }};
    void Put(std::deque<std::string>& q, const uint8_t* d, size_t s) {
        if (lossEvery && ++n % lossEvery == 0) return;
        q.emplace_back(reinterpret_cast<const char*>(d), s);
    }
    // now is the caller's variable and keeps its last value. Both ends update before the queues
    // are emptied, so a datagram arrives in the same 10 ms step it was sent in; from 1000 to 5000
    // that makes 400 steps.
    void Run(uint32_t until, uint32_t& now) {
        for (; now < until; now += 10) {
            a.Update(now);
            b.Update(now);
            while (!toB.empty()) {
                b.Input(reinterpret_cast<const uint8_t*>(toB.front().data()), toB.front().size());
                toB.pop_front();
            }
            while (!toA.empty()) {
                a.Input(reinterpret_cast<const uint8_t*>(toA.front().data()), toA.front().size());
                toA.pop_front();
            }
        }
    }
};

// PeekSize gives the size of the next complete message and a negative number when there is none,
// which ends the loop. The bar after each message makes a merged or split message visible in the
// result.
std::string RecvAll(Kcp& k) {
    std::string out;
    for (int n = k.PeekSize(); n > 0; n = k.PeekSize()) {
        std::string m(static_cast<size_t>(n), '\0');
        k.Recv(reinterpret_cast<uint8_t*>(m.data()), m.size());
        out += m + "|";
    }
    return out;
}

}  // namespace

namespace {
using KcpTest = nettest::NetfwFixture;
using KCPServiceTest = nettest::NetfwFixture;
}  // namespace

TEST_F(KcpTest, LargeMessageArrivesWholeOnceThroughLoss) {
    Link l;
    l.lossEvery = 7;
    for (auto* k : {&l.a, &l.b}) {
        k->NoDelay(1, 10, 2, 1);
        k->WndSize(128, 128);
    }
    std::string big(50000, 'x');
    // The 50000 bytes need 37 fragments of up to 1376 bytes. As 1376 is not a multiple of 26,
    // neighbouring fragments start on different letters and swapping them would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    ASSERT_EQ(l.a.Send(reinterpret_cast<const uint8_t*>(big.data()), big.size()), 0);
    ASSERT_EQ(l.a.Send(reinterpret_cast<const uint8_t*>("tail"), 4), 0);
    uint32_t now = 1000;
    l.Run(5000, now);
    EXPECT_EQ(RecvAll(l.b), big + "|tail|");
    EXPECT_EQ(l.a.WaitSnd(), 0);
}

TEST_F(KcpTest, RefusesEmptyAndOversizedMessagesAndForeignDatagrams) {
    Kcp k(1, [](const uint8_t*, size_t) {});
    EXPECT_EQ(k.Send(nullptr, 0), -1);
    // With a 24-byte header, 1376 bytes fill a 1400-byte datagram, so this message would take 130
    // fragments.
    std::string huge(1376 * 130, 'h');
    EXPECT_EQ(k.Send(reinterpret_cast<const uint8_t*>(huge.data()), huge.size()), -2);
    uint8_t seg[24] = {2, 0, 0, 0, 81};
    EXPECT_EQ(k.Input(seg, sizeof seg), -1);  // conversation 2
    EXPECT_EQ(k.Input(seg, 10), -1);
    // The header promises 50 bytes of payload, but the datagram ends right after its 24 header
    // bytes.
    uint8_t cut[24] = {1, 0, 0, 0, 81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50};
    EXPECT_EQ(k.Input(cut, sizeof cut), -2);
    EXPECT_EQ(k.PeekSize(), -1);
}

TEST_F(KcpTest, SegmentHeadersAreTheFixedLittleEndianLayout) {
    // One peer segment waits unread (window 300 - 1, una 1); a message of two
    // fragments goes out behind the acknowledgement of that segment.
    std::vector<std::vector<uint8_t>> out;
    Kcp k(0x12345678, [&](const uint8_t* d, size_t s) { out.emplace_back(d, d + s); });
    // Switching off the congestion window lets both fragments leave in the first flush.
    k.NoDelay(1, 10, 2, 1);
    k.WndSize(32, 300);
    const uint8_t push[25] = {0x78, 0x56, 0x34, 0x12, 81, 0, 200, 0, 0x11, 0x22, 0x33, 0x44,
                              0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'p'};
    ASSERT_EQ(k.Input(push, sizeof push), 0);
    std::string message(1376 + 300, 'm');
    ASSERT_EQ(k.Send(reinterpret_cast<const uint8_t*>(message.data()), message.size()), 0);
    // Four different bytes in the clock value expose a wrong byte order in the timestamps below.
    k.Update(0x0A0B0C0D);
    using H = std::vector<uint8_t>;
    // conv, cmd, frg, wnd, ts, sn, una, len
    const H ack = {0x78, 0x56, 0x34, 0x12, 82, 0, 0x2B, 0x01, 0x11, 0x22, 0x33, 0x44,
                   0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The fragment number counts down to 0 at the last fragment, so the first of two carries 1.
    // Its length 0x0560 is 1376; the second's 0x012C is 300.
    const H first = {0x78, 0x56, 0x34, 0x12, 81, 1, 0x2B, 0x01, 0x0D, 0x0C, 0x0B, 0x0A,
                     0, 0, 0, 0, 1, 0, 0, 0, 0x60, 0x05, 0, 0};
    const H second = {0x78, 0x56, 0x34, 0x12, 81, 0, 0x2B, 0x01, 0x0D, 0x0C, 0x0B, 0x0A,
                      1, 0, 0, 0, 1, 0, 0, 0, 0x2C, 0x01, 0, 0};
    ASSERT_EQ(out.size(), 3u);  // the first fragment fills a datagram of 1400 bytes
    EXPECT_EQ(out[0], ack);
    ASSERT_EQ(out[1].size(), 24u + 1376);
    EXPECT_EQ(H(out[1].begin(), out[1].begin() + 24), first);
    ASSERT_EQ(out[2].size(), 24u + 300);
    EXPECT_EQ(H(out[2].begin(), out[2].begin() + 24), second);
    EXPECT_EQ(std::string(out[1].begin() + 24, out[1].end()) + std::string(out[2].begin() + 24, out[2].end()), message);
}

TEST_F(KCPServiceTest, SettingsAndUseBeforeConnect) {
    testsupport::LogCapture log;
    KCPService s;
    s.Send({'a'});
    s.Update();
    EXPECT_TRUE(log.Contains("KCP Send before Connect: dropped"));
    EXPECT_EQ(KCPService::dump_bytes(reinterpret_cast<const uint8_t*>("\x01\xff"), 2), "1 255 ");
}

namespace {
// rec comes before svc so that it is destroyed later, as the callbacks held by svc lead into it.
// They are set before Connect, otherwise the Connecting state would be missed.
struct KcpClient {
    Recorder rec;
    KCPService svc;
    explicit KcpClient(uint16_t port) {
        svc.m_connectStatusCallback = rec.StateSink();
        svc.m_byteCallBack = rec.ByteSink();
        svc.SetIPAddress("127.0.0.1", port);
        svc.Connect();
    }
    void Send(const std::string& s) { svc.Send(std::vector<uint8_t>(s.begin(), s.end())); }
    bool Pump(const std::function<bool()>& done) {
        return testsupport::PumpUntil([&] {
            svc.Update();
            return done();
        }, std::chrono::seconds(10));
    }
};
}  // namespace

TEST_F(KCPServiceTest, ConnectedOnlyOnFirstContactThenEchoes) {
    peers::KcpPeer peer;
    KcpClient c(peer.port());
    ASSERT_NE(c.svc.kcp(), nullptr);
    EXPECT_EQ(c.svc.kcp()->noDelay(), 1);
    EXPECT_EQ(c.svc.kcp()->rxMinRto(), 30u);
    EXPECT_EQ(c.svc.kcp()->interval(), 10u);
    EXPECT_EQ(c.svc.kcp()->fastResend(), 2);
    EXPECT_TRUE(c.svc.kcp()->noCwnd());
    EXPECT_EQ(c.svc.kcp()->sndWnd(), 128u);
    EXPECT_EQ(c.svc.kcp()->rcvWnd(), 128u);
    // KCP has no handshake, so Connect can report no more than Connecting; Connected waits for the
    // first datagram from the peer.
    EXPECT_EQ(c.rec.States(), std::vector<S>{S::Connecting});
    c.Send("hello&");
    ASSERT_TRUE(c.Pump([&] { return c.rec.Bytes() == "hello&"; }));
    EXPECT_EQ(c.rec.States(), (std::vector<S>{S::Connecting, S::Connected}));
    c.svc.Close();
    EXPECT_EQ(c.rec.States().back(), S::ConnectBreak);
}

TEST_F(KCPServiceTest, WholeMessagesThroughLossReorderAndDuplicates) {
    struct Case {
        const char* name;
        // The order is a loss setting, reordering, duplication and answers under a wrong
        // conversation.
        peers::KcpPeer::Faults faults;
    };
    const Case cases[] = {
        {"loss", {20, false, false, false}},
        {"reorder", {0, true, false, false}},
        {"duplicates", {0, false, true, false}},
    };
    for (const auto& c : cases) {
        peers::KcpPeer peer;
        peer.SetFaults(c.faults);
        KcpClient client(peer.port());
        std::string expected;
        for (int i = 0; i < 20; ++i) {
            // Message 7 is 5003 bytes and needs four fragments; the others fit in one.
            std::string m = "m" + std::to_string(i) + std::string(i == 7 ? 5000 : 10, '.') + "&";
            client.Send(m);
            expected += m;
        }
        // Waiting for at least the expected size lets surplus bytes end the wait and fail the
        // comparison below.
        ASSERT_TRUE(client.Pump([&] { return client.rec.Bytes().size() >= expected.size(); })) << c.name;
        EXPECT_EQ(client.rec.Bytes(), expected) << c.name;
        auto got = peer.Messages();
        ASSERT_EQ(got.size(), 20u) << c.name;
        EXPECT_EQ(got[7].size(), 5000u + 3) << c.name;
        client.svc.Close();
    }
}

TEST_F(KCPServiceTest, PeerFindsEveryAdvertisedWindowRightThroughLossAndReorder) {
    // The peer checks each segment's window against what the client holds
    // unread; whole and fragmented echoes keep that count moving.
    peers::KcpPeer peer;
    peer.SetFaults({10, true, false, false});
    KcpClient client(peer.port());
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        std::string m = "w" + std::to_string(i) + std::string(i % 3 == 1 ? 4000 : 20, '.') + "&";
        client.Send(m);
        expected += m;
    }
    ASSERT_TRUE(client.Pump([&] { return client.rec.Bytes().size() >= expected.size(); }));
    EXPECT_EQ(client.rec.Bytes(), expected);
    EXPECT_EQ(peer.HeaderFaults(), std::vector<std::string>{});
    client.svc.Close();
}

TEST_F(KCPServiceTest, WrongConversationNeverConnectsAndTimesOut) {
    testsupport::LogCapture log;
    uint32_t now = 1000000;
    // Time stands still until now is changed, so the connect timeout can't expire during the
    // pumps. The lambda refers to a local variable, so the clock has to be reset before that
    // variable goes away.
    KCPService::SetClock([&] { return now; });
    peers::KcpPeer peer;
    peer.SetFaults({0, false, false, true});
    KcpClient c(peer.port());
    c.Send("x&");
    ASSERT_TRUE(c.Pump([&] { return peer.MessageCount() == 1 && c.svc.kcp() && c.svc.kcp()->WaitSnd() >= 0; }));
    // Answers of the wrong conversation arrive and are dropped.
    testsupport::PumpUntil([&] {
        c.svc.Update();
        return log.Contains("KCP datagram dropped");
    });
    EXPECT_FALSE(c.svc.contacted());
    now += KCPService::CONNECT_TIMEOUT + 1;
    c.svc.Update();
    KCPService::SetClock(nullptr);
    EXPECT_EQ(c.rec.States(), (std::vector<S>{S::Connecting, S::FaildToConnect}));
    EXPECT_FALSE(c.svc.isConnect);
}

TEST_F(KCPServiceTest, JsonMessagesOverKcp) {
    peers::KcpPeer peer;
    Recorder rec;
    auto json = std::make_shared<JsonNetworkService>();
    auto kcp = std::make_shared<KCPService>();
    json->m_socketService = kcp;
    // The lambda holds a plain pointer because json already owns kcp; a shared pointer here would
    // form a cycle and neither would be freed.
    kcp->m_byteCallBack = [j = json.get()](const std::vector<uint8_t>& d, int& o, int n) { j->SpiltMessage(d, o, n); };
    json->m_messageCallBack = rec.MessageSink();
    json->SetIPAddress("127.0.0.1", peer.port());
    json->Connect();
    // Sent without waiting for Connected, since the peer's answer to this message is the first
    // contact.
    json->SendMessage(std::string("Echo2Server"), NetMessageData{{"v", 1}});
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        json->Update();
        return rec.Messages().size() == 1;
    }));
    EXPECT_EQ(rec.Messages()[0].m_MessageType, "Echo2Server");  // echoed by the peer
    json->Close();
}
