/*
 * Runs a WebSocket server on one I/O thread that a test drives from its own. Calls that act on the
 * connection are posted to that thread, which alone touches the session, so the session needs no
 * lock. What the test reads back (messages, counts, close code) lies in Impl under a mutex, and a
 * condition variable wakes the waiting calls. A session first completes its handshake, then reads
 * in a loop while a queue feeds one write at a time; a requested close starts once that queue is
 * empty.
 */
#include "WsTestPeer.h"

#include "support/peers/LoopbackListen.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// One client connection. Its pending operations hold a shared pointer to it, so it outlives its
// replacement in Impl until their handlers have finished.
struct Session : std::enable_shared_from_this<Session> {
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    // What to write: a message, or raw bytes straight onto the TCP stream.
    enum class Kind { Message, Raw, RawThenDrop };
    // The front entry is the one being written and stays until its write completes, since the
    // buffers passed to Asio do not own the bytes. Appending to a deque leaves references to its
    // elements valid.
    std::deque<std::pair<WsTestPeer::Bytes, Kind>> writes;
    bool open = false;
    bool closing = false;
    // Dropped: a read completion already queued records nothing more, so no
    // message of an old connection lands after a new one began.
    bool dropped = false;
    // A close waits for the handshake and for the queued writes: one
    // write-kind operation on the stream at a time.
    std::uint16_t pendingClose = 0;
    WsTestPeer::Impl* peer;

    Session(tcp::socket socket, WsTestPeer::Impl* p) : ws(std::move(socket)), peer(p) {}
    void start();
    void read();
    void send(WsTestPeer::Bytes message, Kind kind = Kind::Message);
    void write();
    void close(std::uint16_t code);
    void startClose();
    // Closing the socket makes pending operations complete with an error, which lets their
    // handlers run and release the session. Errors are ignored because the socket may already be
    // closed.
    void drop() {
        dropped = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
    }
};

}  // namespace

struct WsTestPeer::Impl {
    // Declared first so that it is destroyed last: the acceptor, the timer and the session's
    // stream all depend on it.
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::uint16_t port = 0;  // fixed once listening
    std::shared_ptr<Session> session;  // I/O thread
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    bool echo = true;
    std::vector<Bytes> received;
    std::uint16_t closeCode = 0;
    int connections = 0;
    int pacedSent = 0;
    net::steady_timer pace{ioc};

    // Sends after each wait, so the first message goes out one interval after the call. With
    // `left` 3 it sends at 3, 2 and 1, and stops at 0.
    void paced(WsTestPeer::Bytes message, std::chrono::milliseconds interval, int left) {
        if (left <= 0) return;
        // There is one timer for all series: setting it cancels a wait still pending, whose
        // handler then gets an error and ends its series.
        pace.expires_after(interval);
        pace.async_wait([this, message = std::move(message), interval, left](beast::error_code ec) mutable {
            // A series also ends for good if no client has connected by the time a wait is over.
            if (ec || !session) return;
            session->send(message);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++pacedSent;
            }
            paced(std::move(message), interval, left - 1);
        });
    }

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            // The old client is dropped before the new one takes its place, which keeps it to one
            // at a time.
            if (session) session->drop();
            session = std::make_shared<Session>(std::move(socket), this);
            session->start();
            accept();
        });
    }

    template <class P>
    bool waitFor(std::chrono::milliseconds timeout, P pred) const {
        // The predicate runs with the mutex held, so it must read the fields directly; the public
        // getters would lock the same mutex again.
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, timeout, pred);
    }
};

namespace {

void Session::start() {
    // 64u << 20 is 67,108,864 bytes; a larger message fails the read and so ends the reading.
    ws.read_message_max(64u << 20);
    ws.async_accept([self = shared_from_this()](beast::error_code ec) {
        if (ec) return;
        self->open = true;
        {
            std::lock_guard<std::mutex> lock(self->peer->mutex);
            ++self->peer->connections;
        }
        self->peer->cv.notify_all();
        self->read();
        // Messages queued during the handshake go out now. A close asked for meanwhile waits
        // behind them, and starts here only if there are none.
        if (!self->writes.empty()) self->write();
        else if (self->pendingClose) self->startClose();
    });
}

void Session::read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        WsTestPeer::Impl* peer = self->peer;
        if (ec || self->dropped) {
            self->open = false;
            // The close code is recorded only when the client's close frame ended the stream; a
            // plain disconnect leaves the earlier value.
            if (!self->dropped && ec == websocket::error::closed) {
                std::lock_guard<std::mutex> lock(peer->mutex);
                peer->closeCode = self->ws.reason().code;
            }
            peer->cv.notify_all();
            return;
        }
        auto data = self->buffer.data();
        const auto* p = static_cast<const std::uint8_t*>(data.data());
        WsTestPeer::Bytes message(p, p + data.size());
        // Must follow the copy above: the next read appends to this buffer, so leftover bytes
        // would become part of the next message.
        self->buffer.consume(self->buffer.size());
        bool echo;
        {
            std::lock_guard<std::mutex> lock(peer->mutex);
            peer->received.push_back(message);
            echo = peer->echo;
        }
        peer->cv.notify_all();
        if (echo) self->send(std::move(message));
        self->read();
    });
}

void Session::send(WsTestPeer::Bytes message, Kind kind) {
    // Once a close has been asked for, new messages are discarded, so the queue can drain.
    if (closing || pendingClose) return;
    writes.emplace_back(std::move(message), kind);
    // Size 1 means that nothing was being written. With more entries, the running write's handler
    // takes the next one.
    if (open && writes.size() == 1) write();  // else sent once open
}

void Session::write() {
    auto done = [self = shared_from_this()](beast::error_code ec, std::size_t) {
        // The entry is left in the queue, so a later send finds the size above 1 and starts no
        // write on the dropped connection.
        if (self->writes.front().second == Kind::RawThenDrop) return self->drop();
        self->writes.pop_front();
        if (ec) {
            self->writes.clear();
            return;
        }
        if (!self->writes.empty()) self->write();
        else if (self->pendingClose) self->startClose();
    };
    if (writes.front().second != Kind::Message) {
        // Writes to the socket beneath the WebSocket layer, so no frame header is added and the
        // client sees exactly these bytes.
        net::async_write(beast::get_lowest_layer(ws).socket(), net::buffer(writes.front().first), std::move(done));
        return;
    }
    ws.binary(true);
    ws.async_write(net::buffer(writes.front().first), std::move(done));
}

// A code of 0 stands for no request. With two messages queued, close(1000) stores 1000, both
// writes finish, and the second one's handler starts the close.
void Session::close(std::uint16_t code) {
    if (closing || pendingClose) return;
    pendingClose = code;
    if (open && writes.empty()) startClose();
}

void Session::startClose() {
    if (closing) return;
    closing = true;
    ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(pendingClose)),
                   [self = shared_from_this()](beast::error_code) {});
}

}  // namespace

// The port is set and the first accept queued before the thread starts: port() can then read
// without a lock, and run() has work and does not return at once.
WsTestPeer::WsTestPeer() : m_impl(std::make_unique<Impl>()) {
    m_impl->port = peers::ListenOnLoopback(m_impl->acceptor, 0, "test peer");
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->ioc.run(); });
}

WsTestPeer::~WsTestPeer() {
    net::post(m_impl->ioc, [impl = m_impl.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->pace.cancel();
        if (impl->session) impl->session->drop();
        impl->session.reset();
    });
    m_impl->ioc.stop();
    // The thread uses a raw pointer to Impl, so it has to end before Impl is freed.
    m_impl->thread.join();
}

std::uint16_t WsTestPeer::port() const { return m_impl->port; }
std::string WsTestPeer::url() const { return "ws://127.0.0.1:" + std::to_string(port()) + "/"; }

void WsTestPeer::SetEcho(bool on) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->echo = on;
}

// The session is looked up on the I/O thread when the posted call runs; with no client by then,
// the message is discarded.
void WsTestPeer::Push(Bytes message) {
    net::post(m_impl->ioc, [impl = m_impl.get(), message = std::move(message)]() mutable {
        if (impl->session) impl->session->send(std::move(message));
    });
}

void WsTestPeer::PushRaw(Bytes bytes, bool dropAfter) {
    net::post(m_impl->ioc, [impl = m_impl.get(), bytes = std::move(bytes), dropAfter]() mutable {
        if (impl->session) impl->session->send(std::move(bytes), dropAfter ? Session::Kind::RawThenDrop : Session::Kind::Raw);
    });
}

void WsTestPeer::PushEvery(Bytes message, std::chrono::milliseconds interval, int count) {
    net::post(m_impl->ioc, [impl = m_impl.get(), message = std::move(message), interval, count]() mutable {
        impl->paced(std::move(message), interval, count);
    });
}

int WsTestPeer::pacedSent() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->pacedSent;
}

void WsTestPeer::CloseClient(std::uint16_t code) {
    net::post(m_impl->ioc, [impl = m_impl.get(), code] {
        if (impl->session) impl->session->close(code);
    });
}

void WsTestPeer::DropClient() {
    net::post(m_impl->ioc, [impl = m_impl.get()] {
        if (impl->session) impl->session->drop();
    });
}

std::vector<WsTestPeer::Bytes> WsTestPeer::Received() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Returns a copy made under the lock, so the test can examine it while more messages arrive.
    return m_impl->received;
}

std::uint16_t WsTestPeer::clientCloseCode() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->closeCode;
}

int WsTestPeer::connections() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connections;
}

bool WsTestPeer::WaitForConnections(int count, std::chrono::milliseconds timeout) const {
    // Counts completed handshakes since the peer began, including clients that have gone, so a
    // test of reconnecting waits for 2.
    return m_impl->waitFor(timeout, [&] { return m_impl->connections >= count; });
}

bool WsTestPeer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->waitFor(timeout, [&] { return m_impl->received.size() >= count; });
}

}  // namespace testsupport
