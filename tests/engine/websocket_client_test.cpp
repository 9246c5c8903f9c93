/*
 * Runs WebSocketClient against peers on the local machine and records what it reports. Two
 * delivery paths matter throughout: open, error and close notifications and finished operations
 * arrive on the main thread while frames are pumped, whereas received messages wait in a queue
 * until some thread calls Dispatch and are handled on that thread. The tests therefore start an
 * operation, pump until a condition holds, and then compare the recorded order. They cover normal
 * exchange, size and queue limits, the ways a connection can end, blocking and waking, object
 * lifetime, and overlapping sends and closes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/HttpTestPeer.h"
#include "support/WsTestPeer.h"
#include "engine/WebSocketClient.h"

using engine::WebSocketClient;
using engine::WebSocketCloseCode;
using engine::WebSocketState;
using Bytes = WebSocketClient::Bytes;

namespace {

// Subscribes to every notification and records what arrives and on which thread.
struct Recorder {
    std::vector<std::string> events;  // "open", "error:<text>", "close:<name>"
    std::thread::id notifyThread;
    // Guards messages and messageThread, which are written on whichever thread calls Dispatch. The
    // events and notifyThread go without it because notifications arrive on the main thread, where
    // the tests also read them.
    std::mutex mutex;
    std::vector<Bytes> messages;
    std::thread::id messageThread;

    // The handlers capture this and stay registered in the client, so the recorder must not move
    // and must outlive the last notification and the last dispatched message.
    void Attach(WebSocketClient& ws) {
        ws.OnOpen.Add(this, [this] { note("open"); });
        ws.OnError.Add(this, [this](const std::string& e) { note("error:" + e); });
        ws.OnClose.Add(this, [this](WebSocketCloseCode c) { note("close:" + engine::WebSocketCloseCodeName(c)); });
        ws.AddOnMessage(WebSocketClient::MessageHandler::Bind(this, [this](const Bytes& m) {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(m);
            messageThread = std::this_thread::get_id();
        }));
    }
    void note(std::string e) {
        events.push_back(std::move(e));
        notifyThread = std::this_thread::get_id();
    }
    // rfind with position 0 can match only at the start, so "close:" finds a close with any code
    // and "error:" an error with any text.
    bool Has(const std::string& prefix) const {
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Connects and pumps until open.
void Open(WebSocketClient& ws, Recorder& rec) {
    // Handlers go in before Connect so that "open" cannot be missed.
    rec.Attach(ws);
    auto op = ws.Connect();
    // A failed ASSERT returns from this helper only, not from the test, which is why callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return op->isDone(); }));
    ASSERT_FALSE(op->failed()) << op->error();
    ASSERT_EQ(ws.State(), WebSocketState::Open);
}

}  // namespace

TEST(WebSocketClient, CloseCodesReadAsTheirNamesOrNumbers) {
    EXPECT_EQ(engine::WebSocketCloseCodeName(WebSocketCloseCode::Normal), "Normal");
    EXPECT_EQ(engine::WebSocketCloseCodeName(WebSocketCloseCode::Abnormal), "Abnormal");
    // A value without a name in the enum is printed as its decimal number, which keeps
    // application-defined codes readable.
    EXPECT_EQ(engine::WebSocketCloseCodeName(static_cast<WebSocketCloseCode>(4000)), "4000");
}

TEST(WebSocketClient, OpensOnTheMainThreadAndExchangesBinaryMessagesInOrder) {
    testsupport::WsTestPeer peer;
    WebSocketClient ws(peer.url());
    Recorder rec;
    rec.Attach(ws);
    auto op = ws.Connect();
    // The state follows the I/O thread, which may have opened the socket already.
    const WebSocketState atOnce = ws.State();
    EXPECT_TRUE(atOnce == WebSocketState::Connecting || atOnce == WebSocketState::Open);
    EXPECT_TRUE(rec.events.empty());  // never inside the call
    ASSERT_TRUE(testsupport::PumpUntil([&] { return op->isDone(); }));
    EXPECT_EQ(rec.events, std::vector<std::string>{"open"});
    EXPECT_EQ(rec.notifyThread, std::this_thread::get_id());

    // The set covers plain text, bytes such as 0x00 and 0xFF that text handling could damage, and
    // 70000 bytes, which is past the 65535 that a 16-bit frame length can express.
    const std::vector<Bytes> sent = {B("cExcavate 10"), Bytes{0x00, 0xFF, 0x0F, 0x10}, Bytes(70000, 0xAB)};
    std::vector<std::shared_ptr<engine::WebSocketOperation>> sends;
    for (const auto& m : sent) sends.push_back(ws.Send(m));
    // Waiting for the last send alone is enough only because sends complete in the order they were
    // made.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return sends.back()->isDone(); }));
    for (auto& s : sends) EXPECT_FALSE(s->failed()) << s->error();
    ASSERT_TRUE(peer.WaitForReceived(sent.size()));
    EXPECT_EQ(peer.Received(), sent);

    // Echoes wait in the client until a thread dispatches them.
    std::size_t got = 0;
    // Dispatch returns how many messages it delivered. The five-second limit turns a lost echo
    // into a wrong count instead of a hang.
    std::thread receiver([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got < sent.size() && std::chrono::steady_clock::now() < end)
            got += ws.Dispatch(std::chrono::milliseconds(100));
    });
    // The id has to be read before join, since a joined thread object no longer has one.
    const auto receiverId = receiver.get_id();
    receiver.join();
    EXPECT_EQ(got, sent.size());
    // No lock is needed here: join has ended the only thread that wrote to the messages.
    EXPECT_EQ(rec.messages, sent);
    EXPECT_EQ(rec.messageThread, receiverId);
    EXPECT_EQ(ws.MessagesSent(), sent.size());
    // These sends did not ask for a reply, so the echoes raise the received count while the
    // awaiting count stays at zero.
    EXPECT_EQ(ws.MessagesSentAwaitingReply(), 0u);
    EXPECT_EQ(ws.MessagesReceived(), sent.size());
}

TEST(WebSocketClient, MessageOverTheCapIsRefusedWithAnErrorAndATooBigClose) {
    testsupport::WsTestPeer peer;
    WebSocketClient ws(peer.url());
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
    peer.Push(Bytes(WebSocketClient::kDefaultMaxMessageSize, 1));      // at the cap: accepted
    peer.Push(Bytes(WebSocketClient::kDefaultMaxMessageSize + 1, 2));  // over it: refused
    ASSERT_TRUE(testsupport::PumpUntil([&] { return rec.Has("close:"); }));
    // Exactly "open", the error and the close: a refused message ends the connection but raises no
    // second error.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[1].rfind("error:", 0), 0u);
    EXPECT_NE(rec.events[1].find("refused"), std::string::npos);
    EXPECT_EQ(rec.events[2], "close:TooBig");
    EXPECT_EQ(ws.State(), WebSocketState::Closed);
    // The message at the cap was queued before the close and can still be dispatched afterwards;
    // the oversized one never reached the queue.
    EXPECT_EQ(ws.Dispatch(), 1u);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].size(), WebSocketClient::kDefaultMaxMessageSize);
}

TEST(WebSocketClient, EachWayOfClosingRaisesOneCloseWithItsCode) {
    struct Case {
        const char* name;
        std::function<void(testsupport::WsTestPeer&, WebSocketClient&)> close;
        // Entries are compared as prefixes, so a bare "error:" accepts any error text.
        std::vector<std::string> after;  // notifications after "open"
        std::uint16_t peerSaw;           // close code the peer received
    };
    const std::vector<Case> cases = {
        {"peer closes", [](auto& p, auto&) { p.CloseClient(1001); }, {"close:Away"}, 0},
        {"peer closes with a code of its own", [](auto& p, auto&) { p.CloseClient(4000); }, {"close:4000"}, 0},
        {"client closes", [](auto&, auto& c) { c.Close(); }, {"close:Normal"}, 1000},
        {"client closes going away", [](auto&, auto& c) { c.Close(WebSocketCloseCode::Away); }, {"close:Away"}, 1001},
        {"peer drops the connection", [](auto& p, auto&) { p.DropClient(); }, {"error:", "close:Abnormal"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WsTestPeer peer;
        WebSocketClient ws(peer.url());
        Recorder rec;
        ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
        c.close(peer, ws);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return rec.Has("close:"); }));
        // The extra frames give a surplus notification the chance to arrive before the count is
        // checked.
        engine::Engine::RunFrames(3, 1.0f / 60);  // nothing more follows
        ASSERT_EQ(rec.events.size(), c.after.size() + 1);
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(rec.events[i + 1].rfind(c.after[i], 0), 0u) << rec.events[i + 1];
        EXPECT_EQ(ws.State(), WebSocketState::Closed);
        // A zero in peerSaw means the case makes no claim about the code the peer received.
        if (c.peerSaw) {
            // The peer may read the close frame later than the client reports its own close, so
            // the code is awaited.
            ASSERT_TRUE(testsupport::PumpUntil([&] { return peer.clientCloseCode() != 0; }));
            EXPECT_EQ(peer.clientCloseCode(), c.peerSaw);
        }
        // Sending on a closed client still returns an operation; the failure is reported through
        // it once frames have run.
        auto send = ws.Send(B("late"));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return send->isDone(); }));
        EXPECT_TRUE(send->failed());
    }
}

TEST(WebSocketClient, CloseOperationCompletesAfterTheCloseNotification) {
    testsupport::WsTestPeer peer;
    WebSocketClient ws(peer.url());
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
    auto op = ws.Close();
    // Starts as false, so the test also fails if the close notification never comes.
    bool closedBeforeDone = false;
    // Adding the handler after Close() is early enough because notifications wait for a later
    // frame. It samples the operation at the moment of the notification, when it must still be
    // unfinished.
    ws.OnClose.Add(&closedBeforeDone, [&](WebSocketCloseCode) { closedBeforeDone = !op->isDone(); });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return op->isDone(); }));
    EXPECT_FALSE(op->failed());
    EXPECT_TRUE(closedBeforeDone);
}

TEST(WebSocketClient, ConnectFailuresReportAnErrorThenAnAbnormalClose) {
    // A port nobody listens on: open a peer for its port, then let it go.
    std::string refused;
    {
        testsupport::WsTestPeer gone;
        refused = gone.url();
    }
    // Three different causes have to look the same to a caller: a refused connection, a scheme
    // that is not WebSocket, and a URL without a host.
    for (const std::string& url : {refused, std::string("http://127.0.0.1:1/"), std::string("ws://")}) {
        SCOPED_TRACE(url);
        WebSocketClient ws(url);
        Recorder rec;
        rec.Attach(ws);
        auto op = ws.Connect();
        EXPECT_TRUE(rec.events.empty());
        // Both conditions are awaited, so the test does not depend on whether the operation or the
        // close notification comes first.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return op->isDone() && rec.Has("close:"); }));
        EXPECT_TRUE(op->failed());
        ASSERT_EQ(rec.events.size(), 2u);
        EXPECT_EQ(rec.events[0].rfind("error:", 0), 0u);
        EXPECT_EQ(rec.events[1], "close:Abnormal");
        EXPECT_EQ(ws.State(), WebSocketState::Closed);
    }
}

TEST(WebSocketClient, SendBeforeConnectFailsInALaterFrame) {
    // Connect is not called, so nothing is contacted at this address.
    WebSocketClient ws("ws://127.0.0.1:9/");
    auto op = ws.Send(B("x"));
    // The operation is still pending when Send returns, which gives the caller time to attach to
    // it; the next frame completes it with the error.
    EXPECT_FALSE(op->isDone());
    engine::Engine::RunFrame(1.0f / 60);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->error(), "WebSocket is not open");
}

TEST(WebSocketClient, BlockedDispatchWakesOnCloseAndOnWake) {
    for (bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "wake");
        testsupport::WsTestPeer peer;
        WebSocketClient ws(peer.url());
        Recorder rec;
        ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
        std::atomic<bool> entered{false};
        // The future from std::async waits for its task when destroyed, so if the wake-up failed,
        // the test would end only after the 60-second dispatch had run out.
        auto blocked = std::async(std::launch::async, [&] {
            // Set just before Dispatch, so the wake or close may come before the thread is really
            // blocked. The test passes in that order only if the client remembers it.
            entered = true;
            const auto start = std::chrono::steady_clock::now();
            ws.Dispatch(std::chrono::seconds(60));
            return std::chrono::steady_clock::now() - start;
        });
        while (!entered) std::this_thread::yield();
        if (byClose) ws.Close();
        else ws.WakeDispatch();
        // No frame is pumped during this wait, so the wake-up must not depend on the main thread.
        ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Well under the 60 seconds passed to Dispatch, which shows the call was woken and did not
        // time out.
        EXPECT_LT(blocked.get(), std::chrono::seconds(30));
        if (byClose) {
            ASSERT_TRUE(testsupport::PumpUntil([&] { return rec.Has("close:"); }));
            // A closed client never blocks.
            EXPECT_EQ(ws.Dispatch(std::chrono::seconds(60)), 0u);
        }
    }
}

TEST(WebSocketClient, DestroyingAnOpenClientRaisesNothingLater) {
    testsupport::WsTestPeer peer;
    // Declared outside the inner block so that it outlives the client and could still record a
    // stray notification.
    Recorder rec;
    {
        WebSocketClient ws(peer.url());
        ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
        // Leaves a message on its way or queued while the client is destroyed; nothing dispatches
        // it.
        peer.Push(B("pending"));
        ASSERT_TRUE(peer.WaitForConnections(1));
    }
    engine::Engine::RunFrames(3, 1.0f / 60);
    EXPECT_EQ(rec.events, std::vector<std::string>{"open"});
}

TEST(WebSocketClient, CloseWhileTheHandshakeIsPendingEndsTheConnect) {
    // An HTTP peer that never answers the upgrade request.
    testsupport::HttpTestPeer stall;
    stall.SetReply({200, "", "", true});
    WebSocketClient ws("ws://127.0.0.1:" + std::to_string(stall.port()) + "/");
    Recorder rec;
    rec.Attach(ws);
    auto connect = ws.Connect();
    // Once the request has arrived, the connection exists but the upgrade is unanswered, which is
    // the state the close has to interrupt.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !stall.Requests().empty(); }));
    EXPECT_EQ(stall.Requests()[0].method, "GET");
    EXPECT_EQ(ws.State(), WebSocketState::Connecting);
    auto close = ws.Close();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return close->isDone() && connect->isDone(); }));
    EXPECT_TRUE(connect->failed());
    EXPECT_FALSE(close->failed());
    // Closing on purpose raises no "error:", unlike a connect that fails by itself, although the
    // connect operation does end as failed.
    EXPECT_EQ(rec.events, std::vector<std::string>{"close:Abnormal"});
}

TEST(WebSocketClient, ReceiveTaskMayDropTheLastReference) {
    testsupport::WsTestPeer peer;
    peer.SetEcho(false);
    auto ws = std::make_shared<WebSocketClient>(peer.url());
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(Open(*ws, rec));
    for (int i = 0; i < 20; ++i) peer.Push(B("push " + std::to_string(i)));
    std::atomic<bool> finished{false};
    // The thread owns a copy of the pointer, and mutable lets it reset that copy. If it is the
    // last one, the client is destroyed on this thread and not on the main one.
    std::thread receiver([ws = ws, &finished]() mutable {
        while (ws->State() != WebSocketState::Closed) ws->Dispatch(std::chrono::milliseconds(50));
        // Collects messages that were queued between the last timed dispatch and the closed state.
        ws->Dispatch();
        ws.reset();
        finished = true;
    });
    // The receiver appends to the messages while this condition is polled, so the size is read
    // under the recorder's lock.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        std::lock_guard<std::mutex> lock(rec.mutex);
        return rec.messages.size() == 20;
    }));
    ws->Close();
    ws.reset();  // the receiver now holds the only reference
    ASSERT_TRUE(testsupport::PumpUntil([&] { return finished.load(); }));
    receiver.join();
    engine::Engine::RunFrames(3, 1.0f / 60);
    EXPECT_LE(rec.events.size(), 2u);  // "open", and "close" unless the client went first
}

TEST(WebSocketClient, SilenceAfterASendThatAwaitsAReplyClosesWithAnIdleTimeOut) {
    testsupport::WsTestPeer peer;
    WebSocketClient ws(peer.url());
    ws.SetIdleTimeout(std::chrono::milliseconds(500));
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
    // Answered requests and sends that await nothing keep the socket open.
    for (int i = 0; i < 3; ++i) {
        // The second argument marks a send that awaits a reply. Each round waits for the echo and
        // dispatches it before the next one starts.
        auto sent = ws.Send(B("ask"), true);
        ASSERT_TRUE(peer.WaitForReceived(i + 1));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ws.Dispatch() > 0; }));
    }
    peer.SetEcho(false);
    auto quiet = ws.Send(B("no reply expected"));
    ASSERT_TRUE(peer.WaitForReceived(4));
    EXPECT_EQ(ws.State(), WebSocketState::Open);
    // Three asks and one send without a reply make 4 sent, 3 awaiting and 3 received.
    EXPECT_EQ(ws.MessagesSent(), 4u);
    EXPECT_EQ(ws.MessagesSentAwaitingReply(), 3u);
    EXPECT_EQ(ws.MessagesReceived(), 3u);

    // With echo off this ask stays unanswered, so the 500 ms limit applies and the client closes
    // by itself.
    ws.Send(B("ask"), true);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return rec.Has("close:"); }));
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[1], "error:WebSocket idle time-out: no message within 500 ms while a reply was awaited");
    EXPECT_EQ(rec.events[2], "close:Abnormal");
    EXPECT_EQ(ws.State(), WebSocketState::Closed);
}

TEST(WebSocketClient, ReceivedMessagesPastTheQueueCapAreDroppedWithAWarning) {
    testsupport::LogCapture log;
    testsupport::WsTestPeer peer;
    WebSocketClient ws(peer.url());
    Recorder rec;
    ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
    // Nobody dispatches while these are pushed, so the queue fills up and the three beyond the cap
    // find no room.
    for (std::size_t i = 0; i < WebSocketClient::kMaxQueuedMessages + 3; ++i) peer.Push(Bytes{std::uint8_t(i)});
    ASSERT_TRUE(testsupport::PumpUntil([&] { return log.Contains("WebSocket receive queue full"); }));
    EXPECT_EQ(ws.Dispatch(), WebSocketClient::kMaxQueuedMessages);
    EXPECT_EQ(rec.messages.front(), Bytes{0});  // the first ones stay
    // The report of dropped messages is checked only after the queue has been emptied and another
    // frame has run.
    engine::Engine::RunFrame(1.0f / 60);
    EXPECT_TRUE(log.Contains("messages were dropped"));
}

// Sends, sends that fail and closes from the main thread, against each way the
// peer may end the connection, many times over: the stream never has two
// writes (or a write beside the close) in flight, which the stream's own
// checks abort on, every operation completes once, one close is raised, and
// the peer receives a prefix of what was sent, in order.
TEST(WebSocketClient, SendsFailedSendsAndClosesNeverOverlapOnTheStream) {
    testsupport::WsTestPeer peer;
    peer.SetEcho(false);
    // The burst size repeats every 7 rounds and the kind of ending every 5, so all 35 pairs occur
    // within 35 rounds and 160 rounds cover each at least four times. Round 8, for example, has a
    // burst of 2 and a dropped connection.
    constexpr int kRounds = 160;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // One peer serves every round and its list keeps growing, so this marks where the current
        // round's messages begin.
        const std::size_t before = peer.Received().size();
        WebSocketClient ws(peer.url());
        Recorder rec;
        ASSERT_NO_FATAL_FAILURE(Open(ws, rec));
        std::vector<std::pair<Bytes, std::shared_ptr<engine::WebSocketOperation>>> sends;
        std::vector<std::shared_ptr<engine::WebSocketOperation>> closes;
        auto sendBurst = [&](int n) {
            for (int i = 0; i < n; ++i) {
                // Sizes vary from message to message: number 0 has 64 bytes, number 1 has 1061,
                // number 5 has 64 + 4985 % 4000 = 1049. The fill byte is the message's number and
                // the first byte the round, so a swapped or stray message shows up in the
                // comparison.
                Bytes m(64 + (997 * sends.size()) % 4000, std::uint8_t(sends.size()));
                m[0] = std::uint8_t(round);
                sends.emplace_back(m, ws.Send(m, i % 2 == 0));
            }
        };
        const int burst = 1 + round % 7;
        sendBurst(burst);
        switch (round % 5) {
            case 0:  // close at once, then sends that fail
                closes.push_back(ws.Close());
                sendBurst(2);
                break;
            case 1:  // the peer closes while messages are being written
                peer.CloseClient(1000);
                sendBurst(burst);
                break;
            case 2:  // two closes, one with a reason longer than a frame holds
                // A close frame carries at most 125 bytes, 2 of them for the code, so 300
                // characters cannot fit. The operation is still expected to succeed.
                closes.push_back(ws.Close(WebSocketCloseCode::Away, std::string(300, 'r')));
                closes.push_back(ws.Close());
                break;
            case 3:  // the peer drops the socket under the writes, then a close
                peer.DropClient();
                sendBurst(burst);
                closes.push_back(ws.Close());
                break;
            case 4:  // a frame later: the peer's close and ours cross
                engine::Engine::RunFrame(1.0f / 60);
                peer.CloseClient(1001);
                closes.push_back(ws.Close());
                sendBurst(1);
                break;
        }
        // Every operation must finish, including sends made after a close; one that is forgotten
        // makes this wait fail.
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            for (const auto& s : sends)
                if (!s.second->isDone()) return false;
            for (const auto& op : closes)
                if (!op->isDone()) return false;
            return rec.Has("close:");
        }));
        // Two more frames let a second close notification show itself before the closes are
        // counted.
        engine::Engine::RunFrames(2, 1.0f / 60);
        int closeEvents = 0;
        for (const auto& e : rec.events) closeEvents += e.rfind("close:", 0) == 0;
        EXPECT_EQ(closeEvents, 1);
        EXPECT_EQ(ws.State(), WebSocketState::Closed);
        // A close counts as successful even when the peer had already closed or dropped the
        // connection.
        for (const auto& op : closes) EXPECT_FALSE(op->failed()) << op->error();
        // The peer got the first of the written messages, in their order.
        std::vector<Bytes> written;
        for (const auto& s : sends)
            if (!s.second->failed()) written.push_back(s.first);
        const auto received = peer.Received();
        // A send that succeeded was written, which does not prove it arrived before the connection
        // ended. With three written, two received is fine, but four would not be.
        ASSERT_LE(received.size() - before, written.size());
        for (std::size_t i = before; i < received.size(); ++i) ASSERT_EQ(received[i], written[i - before]);
    }
}
