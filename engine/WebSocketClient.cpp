// WebSocket client over Boost.Beast. All socket work runs on the client's own
// I/O thread (one io_context, so its handlers never overlap); the main thread
// reaches it only through net::post, and it reaches the main thread only
// through Engine::Post. Received messages wait in `incoming` (the hand-over
// queue) for Dispatch.
//
// On the stream, one read (the read loop) and one write-kind operation (a
// message or the close) are in flight at most. A close asked for while a
// message is being written waits for that write (bounded by
// kCloseWaitTimeout); messages still queued then fail. Once the peer's close
// frame has arrived, the read loop answers it and no close of ours is started.
#include "engine/WebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "engine/Engine.h"
#include "engine/GuardedCall.h"
#include "engine/HandOverQueue.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace engine {

MUSEUM_REGISTER_ENUM(WebSocketCloseCode, {{"NotSet", 0},
                                          {"Normal", 1000},
                                          {"Away", 1001},
                                          {"ProtocolError", 1002},
                                          {"UnsupportedData", 1003},
                                          {"Undefined", 1004},
                                          {"NoStatus", 1005},
                                          {"Abnormal", 1006},
                                          {"InvalidData", 1007},
                                          {"PolicyViolation", 1008},
                                          {"TooBig", 1009},
                                          {"MandatoryExtension", 1010},
                                          {"ServerError", 1011},
                                          {"TlsHandshakeFailure", 1015}});

std::string WebSocketCloseCodeName(WebSocketCloseCode code) { return TypeRegistry::EnumName(code); }

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = beast::error_code;

constexpr std::chrono::seconds kConnectTimeout{10};
constexpr std::chrono::seconds kHandshakeTimeout{10};
// How long a close waits for the message being written before the socket is dropped.
constexpr std::chrono::seconds kCloseWaitTimeout{10};

struct ParsedUrl {
    std::string host;  // without brackets
    std::string port = "80";
    std::string hostHeader;
    std::string target = "/";
};

// ws://host[:port][/path]; false for anything else (wss is not offered).
bool parseUrl(const std::string& url, ParsedUrl& out) {
    constexpr std::string_view scheme = "ws://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    std::string rest = url.substr(scheme.size());
    size_t slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        out.target = rest.substr(slash);
        if (out.target[0] == '?') out.target = "/" + out.target;
    }
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string portText;
    if (authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        out.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            portText = after.substr(1);
        }
    } else {
        size_t colon = authority.rfind(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) return false;
    if (!portText.empty() || authority.back() == ':') {
        if (portText.empty() || portText.size() > 5) return false;
        for (char c : portText)
            if (c < '0' || c > '9') return false;
        int port = std::stoi(portText);
        if (port < 1 || port > 65535) return false;
        out.port = std::to_string(port);
    }
    out.hostHeader = authority;
    return true;
}

}  // namespace

struct WebSocketClient::Impl : std::enable_shared_from_this<Impl> {
    using Op = std::shared_ptr<WebSocketOperation>;

    // The client; null once it is being destroyed. Locked (recursively, so a
    // notification may destroy its own client) because the destructor may
    // run on another thread than the notifications.
    std::recursive_mutex ownerMutex;
    WebSocketClient* owner = nullptr;
    bool started = false;  // main thread

    // Any thread.
    std::atomic<WebSocketState> state{WebSocketState::Closed};

    // I/O thread only (after start).
    ParsedUrl url;
    std::size_t maxMessage = kDefaultMaxMessageSize;
    net::io_context ioc{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    tcp::resolver resolver{ioc};
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer readBuffer;
    std::deque<std::tuple<Bytes, Op, bool>> writes;  // message, operation, reply awaited
    std::chrono::milliseconds idleTimeout{0};
    net::steady_timer idleTimer{ioc};
    bool replyAwaited = false;
    std::atomic<std::uint64_t> sentCount{0}, awaitingCount{0}, receivedCount{0};
    bool writing = false;       // a message write is in flight
    bool closeStarted = false;  // Close was asked for (no new writes)
    bool closeSent = false;     // our async_close is in flight
    bool peerClosing = false;   // the peer's close frame arrived: the read loop finishes
    bool closed = false;
    WebSocketCloseCode closeCode = WebSocketCloseCode::Normal;  // for a close waiting on a write
    std::string closeReason;
    net::steady_timer closeWaitTimer{ioc};
    Op connectOp;
    std::vector<Op> closeOps;
    std::thread thread;

    // Received messages: pushed on the I/O thread, taken by Dispatch.
    HandOverQueue<Bytes> incoming{{WebSocketClient::kMaxQueuedMessages, WebSocketClient::kMaxQueuedBytes},
                                  [](const Bytes& b) { return b.size(); }};

    std::mutex handlersMutex;
    MessageHandler handlers;

    // Runs f on the main thread in the frame loop, while the client lives;
    // then completes `ops` (also when the client is gone).
    template <class F>
    void toMain(F f, std::vector<Op> ops = {}, std::string opError = "") {
        std::weak_ptr<Impl> weak = shared_from_this();
        Engine::Post([weak, f = std::move(f), ops = std::move(ops), opError = std::move(opError)]() mutable {
            if (auto self = weak.lock()) {
                std::lock_guard<std::recursive_mutex> lock(self->ownerMutex);
                if (self->owner) GuardedCall([&] { f(*self->owner); }, c_logAsException);
            }
            for (auto& op : ops) op->Internal_Finish(opError);
        });
    }

    static void finishOp(const Op& op, std::string error) {
        if (!op) return;
        Engine::Post([op, error = std::move(error)]() mutable { op->Internal_Finish(std::move(error)); });
    }

    // ---- I/O thread

    void start() {
        state = WebSocketState::Connecting;
        resolver.async_resolve(url.host, url.port, [this](error_code ec, tcp::resolver::results_type results) {
            if (ec) return fail("resolve", ec);
            if (closeStarted) return finishClosed(WebSocketCloseCode::Abnormal, "closed before open");
            beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
            beast::get_lowest_layer(ws).async_connect(results, [this](error_code ec, const tcp::endpoint&) {
                if (ec) return fail("connect", ec);
                if (closeStarted) return finishClosed(WebSocketCloseCode::Abnormal, "closed before open");
                handshake();
            });
        });
    }

    void handshake() {
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::client);
        t.handshake_timeout = kHandshakeTimeout;
        ws.set_option(t);
        ws.read_message_max(maxMessage);
        ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close) peerClosing = true;
        });
        ws.async_handshake(url.hostHeader, url.target, [this](error_code ec) {
            if (ec) return fail("handshake", ec);
            if (closeStarted) {
                state = WebSocketState::Closing;
                return doClose(WebSocketCloseCode::Normal, "");
            }
            state = WebSocketState::Open;
            toMain(
                [](WebSocketClient& c) {
                    auto cb = c.OnOpen;
                    cb.Invoke();
                },
                {std::move(connectOp)});
            connectOp.reset();
            read();
        });
    }

    void read() {
        ws.async_read(readBuffer, [this](error_code ec, std::size_t) {
            if (ec) return readFailed(ec);
            auto data = readBuffer.data();
            const auto* p = static_cast<const std::uint8_t*>(data.data());
            Bytes message(p, p + data.size());
            readBuffer.consume(readBuffer.size());
            if (replyAwaited) {
                replyAwaited = false;
                idleTimer.cancel();
            }
            // Counted before it can be dispatched; a dropped one is taken back.
            ++receivedCount;
            const HandOverPush pushed = incoming.Push(std::move(message));
            if (pushed != HandOverPush::Queued) --receivedCount;
            if (pushed == HandOverPush::FirstDropped)
                Debug::LogWarning("WebSocket receive queue full (" + std::to_string(kMaxQueuedMessages) +
                                  " messages or " + std::to_string(kMaxQueuedBytes) +
                                  " bytes): received messages are dropped");
            read();
        });
    }

    void readFailed(error_code ec) {
        if (closed) return;
        if (ec == websocket::error::closed) {
            // The peer's close frame (or the answer to ours); an empty one has no status.
            std::uint16_t code = ws.reason().code;
            return finishClosed(code ? static_cast<WebSocketCloseCode>(code) : WebSocketCloseCode::NoStatus, "");
        }
        if (ec == websocket::error::message_too_big) {
            std::string text = "WebSocket message larger than " + std::to_string(maxMessage) + " bytes refused";
            toMain([text](WebSocketClient& c) {
                auto cb = c.OnError;
                cb.Invoke(text);
            });
            return finishClosed(WebSocketCloseCode::TooBig, text);
        }
        if (ec == net::error::operation_aborted && closeSent) return;  // the close op reports
        fail("read", ec);
    }

    void write() {
        if (writing || writes.empty() || closed || closeStarted || peerClosing) return;
        writing = true;
        ws.binary(true);
        ws.async_write(net::buffer(std::get<0>(writes.front())), [this](error_code ec, std::size_t) {
            writing = false;
            Op op = std::move(std::get<1>(writes.front()));
            const bool awaited = std::get<2>(writes.front());
            writes.pop_front();
            finishOp(op, ec ? "WebSocket send failed: " + ec.message() : "");
            if (!ec && awaited) awaitReply();
            if (closeStarted && !closed) {
                // The close that waited for this write.
                closeWaitTimer.cancel();
                failQueuedWrites();
                return doClose(closeCode, std::move(closeReason));
            }
            write();
        });
    }

    // Messages not yet handed to the stream; the one in flight reports itself.
    void failQueuedWrites() {
        while (writes.size() > (writing ? 1u : 0u)) {
            finishOp(std::get<1>(writes.back()), "WebSocket is closed");
            writes.pop_back();
        }
    }

    // The idle time-out of a reply, from the send of the first request not
    // yet answered by some message.
    void awaitReply() {
        if (idleTimeout.count() <= 0 || replyAwaited || closed) return;
        replyAwaited = true;
        idleTimer.expires_after(idleTimeout);
        idleTimer.async_wait([this](error_code ec) {
            if (ec || !replyAwaited || closed) return;
            replyAwaited = false;
            std::string text = "WebSocket idle time-out: no message within " + std::to_string(idleTimeout.count()) +
                               " ms while a reply was awaited";
            toMain([text](WebSocketClient& c) {
                auto cb = c.OnError;
                cb.Invoke(text);
            });
            finishClosed(WebSocketCloseCode::Abnormal, text);
        });
    }

    void requestClose(WebSocketCloseCode code, std::string reason, Op op) {
        if (closed) {
            finishOp(op, "");
            return;
        }
        closeOps.push_back(std::move(op));
        if (closeStarted) return;
        closeStarted = true;
        if (state == WebSocketState::Connecting) {
            // Stop connecting: the step in flight, and any after it, fail.
            resolver.cancel();
            error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
            return;
        }
        state = WebSocketState::Closing;
        failQueuedWrites();
        if (writing) {
            // One write-kind operation at a time: the close goes once the
            // message in flight is written, or the socket is dropped.
            closeCode = code;
            closeReason = std::move(reason);
            closeWaitTimer.expires_after(kCloseWaitTimeout);
            closeWaitTimer.async_wait([this](error_code ec) {
                if (ec || closed || !writing) return;
                finishClosed(WebSocketCloseCode::Abnormal, "WebSocket close timed out waiting for a write");
            });
            return;
        }
        doClose(code, std::move(reason));
    }

    void doClose(WebSocketCloseCode code, std::string reason) {
        // Once the peer's close frame has arrived (or the stream has failed),
        // the read in flight answers it and finishes the close; a close op of
        // ours beside it would read the socket twice.
        if (closeSent || peerClosing || !ws.is_open()) return;
        closeSent = true;
        if (reason.size() > 123) reason.resize(123);  // what a close frame can carry
        websocket::close_reason cr(static_cast<websocket::close_code>(code), reason);
        ws.async_close(cr, [this, code](error_code ec) {
            if (closed) return;
            if (ec && ec != websocket::error::closed) return fail("close", ec);
            std::uint16_t peer = ws.reason().code;
            finishClosed(peer ? static_cast<WebSocketCloseCode>(peer) : code, "");
        });
    }

    void fail(const char* where, error_code ec) {
        if (closed) return;
        if (closeStarted && state == WebSocketState::Connecting)  // Close while connecting
            return finishClosed(WebSocketCloseCode::Abnormal, "closed before open");
        std::string text = std::string("WebSocket ") + where + " failed: " + ec.message();
        toMain([text](WebSocketClient& c) {
            auto cb = c.OnError;
            cb.Invoke(text);
        });
        finishClosed(WebSocketCloseCode::Abnormal, text);
    }

    // The socket is gone: tell Dispatch, fail what waits, raise OnClose once.
    void finishClosed(WebSocketCloseCode code, const std::string& why) {
        if (closed) return;
        closed = true;
        replyAwaited = false;
        idleTimer.cancel();
        closeWaitTimer.cancel();
        error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        markClosed();
        failQueuedWrites();
        toMain(
            [code](WebSocketClient& c) {
                auto cb = c.OnClose;
                cb.Invoke(code);
            },
            std::move(closeOps));
        closeOps.clear();
        // A connect that never opened fails after the close notification.
        if (connectOp) finishOp(connectOp, why.empty() ? "WebSocket closed before open" : why);
        connectOp.reset();
    }

    // Then wakes Dispatch: one about to wait returns at once.
    void markClosed() {
        state = WebSocketState::Closed;
        incoming.Wake();
    }
};

WebSocketClient::WebSocketClient(std::string url) : m_url(std::move(url)), m_impl(std::make_shared<Impl>()) {
    m_impl->owner = this;
}

WebSocketClient::~WebSocketClient() {
    Impl& impl = *m_impl;
    {
        std::lock_guard<std::recursive_mutex> lock(impl.ownerMutex);
        impl.owner = nullptr;
    }
    if (impl.thread.joinable()) {
        // Drop the socket, then stop the I/O thread; handlers still queued
        // are destroyed uncalled with the io_context.
        net::post(impl.ioc, [&impl] {
            impl.closed = true;
            impl.idleTimer.cancel();
            impl.closeWaitTimer.cancel();
            impl.resolver.cancel();
            error_code ignored;
            beast::get_lowest_layer(impl.ws).socket().close(ignored);
            impl.ioc.stop();
        });
        impl.work.reset();
        impl.thread.join();
        for (auto& w : impl.writes) Impl::finishOp(std::get<1>(w), "WebSocket client destroyed");
        for (auto& op : impl.closeOps) Impl::finishOp(op, "");
        Impl::finishOp(impl.connectOp, "WebSocket client destroyed");
    }
    impl.markClosed();
}

void WebSocketClient::AddOnMessage(const MessageHandler& handler) {
    std::lock_guard<std::mutex> lock(m_impl->handlersMutex);
    m_impl->handlers.Add(handler);
}

void WebSocketClient::RemoveOnMessage(const MessageHandler& handler) {
    std::lock_guard<std::mutex> lock(m_impl->handlersMutex);
    m_impl->handlers.Remove(handler);
}

WebSocketState WebSocketClient::State() const { return m_impl->state.load(); }

std::shared_ptr<WebSocketOperation> WebSocketClient::Connect() {
    auto op = std::make_shared<WebSocketOperation>();
    Impl& impl = *m_impl;
    if (impl.started) {
        Impl::finishOp(op, "WebSocket client already connected once");
        return op;
    }
    impl.started = true;
    if (!parseUrl(m_url, impl.url)) {
        // Reported like any other connect failure, in a later frame.
        std::string text = "WebSocket URL not usable: " + m_url;
        impl.toMain([text](WebSocketClient& c) {
            auto error = c.OnError;
            error.Invoke(text);
            auto close = c.OnClose;
            close.Invoke(WebSocketCloseCode::Abnormal);
        });
        Impl::finishOp(op, text);
        return op;
    }
    impl.maxMessage = std::max<std::size_t>(m_maxMessageSize, 1);  // 0 would mean no cap
    impl.idleTimeout = m_idleTimeout;
    impl.connectOp = op;
    impl.state = WebSocketState::Connecting;
    impl.work.emplace(impl.ioc.get_executor());
    net::post(impl.ioc, [&impl] { impl.start(); });
    impl.thread = std::thread([&impl] { impl.ioc.run(); });
    return op;
}

std::shared_ptr<WebSocketOperation> WebSocketClient::Send(Bytes message, bool replyAwaited) {
    auto op = std::make_shared<WebSocketOperation>();
    if (State() != WebSocketState::Open) {
        Impl::finishOp(op, "WebSocket is not open");
        return op;
    }
    Impl& impl = *m_impl;
    net::post(impl.ioc, [&impl, op, replyAwaited, message = std::move(message)]() mutable {
        if (impl.closed || impl.closeStarted) {
            Impl::finishOp(op, "WebSocket is not open");
            return;
        }
        impl.writes.emplace_back(std::move(message), op, replyAwaited);
        impl.write();
    });
    ++impl.sentCount;
    if (replyAwaited) ++impl.awaitingCount;
    return op;
}

std::uint64_t WebSocketClient::MessagesSent() const { return m_impl->sentCount.load(); }
std::uint64_t WebSocketClient::MessagesSentAwaitingReply() const { return m_impl->awaitingCount.load(); }
std::uint64_t WebSocketClient::MessagesReceived() const { return m_impl->receivedCount.load(); }

std::shared_ptr<WebSocketOperation> WebSocketClient::Close(WebSocketCloseCode code, std::string reason) {
    auto op = std::make_shared<WebSocketOperation>();
    Impl& impl = *m_impl;
    if (!impl.thread.joinable()) {
        Impl::finishOp(op, "");
        return op;
    }
    net::post(impl.ioc, [&impl, code, reason = std::move(reason), op]() mutable {
        impl.requestClose(code, std::move(reason), std::move(op));
    });
    return op;
}

std::size_t WebSocketClient::Dispatch(std::chrono::milliseconds maxWait) {
    Impl& impl = *m_impl;
    // A wait of 0 only clears a pending wake; a closed socket is not waited on.
    const bool closed = impl.state.load() == WebSocketState::Closed;
    impl.incoming.WaitFor(closed ? std::chrono::milliseconds(0) : std::max(maxWait, std::chrono::milliseconds(0)));
    std::deque<Bytes> batch = impl.incoming.TakeAll();
    if (const auto dropped = impl.incoming.TakeDropped()) Debug::LogWarning("WebSocket receive queue: " + std::to_string(dropped) + " messages were dropped");
    if (batch.empty()) return 0;
    MessageHandler handlers;
    {
        std::lock_guard<std::mutex> lock(impl.handlersMutex);
        handlers = impl.handlers;
    }
    for (const Bytes& message : batch) handlers.Invoke(message);
    return batch.size();
}

void WebSocketClient::WakeDispatch() {
    m_impl->incoming.Wake();
}

}  // namespace engine
