/*
 * Accepting, reading and writing all run on one io_context thread, where Accept and Read each
 * queue their next operation from their own handler. A newly accepted client replaces the current
 * one. The mutex guards what callers share with that thread: the current socket, the received
 * bytes, the counter and the callback. Sending and dropping take a copy of the socket pointer
 * under the lock and then work on the socket from the io thread.
 */
#include "support/peers/RawStreamPeer.h"

#include <utility>

#include <boost/asio.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "support/peers/LoopbackListen.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace peers {

struct RawStreamPeer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::uint16_t port = 0;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // Shared, because handlers and senders keep their own copies and the socket must outlive its
    // replacement here.
    std::shared_ptr<tcp::socket> client;
    std::string received;
    int accepted = 0;
    std::function<void(const std::string&)> onBytes;
    std::thread thread;
    std::array<char, 65536> buf{};

    void Accept() {
        auto sock = std::make_shared<tcp::socket>(io);
        acceptor.async_accept(*sock, [this, sock](const boost::system::error_code& ec) {
            // An error ends accepting for good, as no new accept is queued.
            if (ec) return;
            {
                std::lock_guard<std::mutex> g(lock);
                if (client) {
                    boost::system::error_code e;
                    // Closing makes the old client's pending read finish with an error.
                    client->close(e);
                }
                client = sock;
                ++accepted;
            }
            changed.notify_all();
            Read(sock);
            Accept();
        });
    }
    void Read(std::shared_ptr<tcp::socket> sock) {
        sock->async_read_some(asio::buffer(buf), [this, sock](const boost::system::error_code& ec, size_t n) {
            if (ec) {
                std::lock_guard<std::mutex> g(lock);
                // The comparison keeps a replaced client's late error from clearing its successor.
                if (client == sock) client.reset();
                changed.notify_all();
                return;
            }
            std::string chunk(buf.data(), n);
            std::function<void(const std::string&)> cb;
            {
                std::lock_guard<std::mutex> g(lock);
                received += chunk;
                // Copied so that it can be called without the lock; the callback may then use
                // Received or Send, which lock the same mutex.
                cb = onBytes;
            }
            changed.notify_all();
            if (cb) cb(chunk);
            // Queued only after the callback returns, so a client's chunks are handed over one at
            // a time and in order.
            Read(sock);
        });
    }
};

RawStreamPeer::RawStreamPeer() : m_impl(std::make_unique<Impl>()) {
    m_impl->port = ListenOnLoopback(m_impl->acceptor, 0, "RawStreamPeer");
    // An accept must be pending before the thread starts, since run returns at once when there is
    // no work.
    m_impl->Accept();
    m_impl->thread = std::thread([this] { m_impl->io.run(); });
}

RawStreamPeer::~RawStreamPeer() { Stop(); }

// Must not be called from the bytes callback, because a thread cannot join itself. A second call
// finds nothing to join.
void RawStreamPeer::Stop() {
    m_impl->io.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

std::uint16_t RawStreamPeer::port() const { return m_impl->port; }

void RawStreamPeer::SetOnBytes(std::function<void(const std::string&)> onBytes) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->onBytes = std::move(onBytes);
}

std::string RawStreamPeer::Received() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->received;
}

int RawStreamPeer::Accepted() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->accepted;
}

bool RawStreamPeer::Connected() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->client != nullptr;
}

// pred runs without the lock, so it may call the locking getters. A notification can slip in
// between the check and the wait; the 5 ms limit then brings the next check.
bool RawStreamPeer::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds bound) const {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::unique_lock<std::mutex> g(m_impl->lock);
        m_impl->changed.wait_for(g, std::chrono::milliseconds(5));
    }
    return true;
}

bool RawStreamPeer::WaitReceivedAtLeast(size_t n) const {
    return WaitFor([&] { return Received().size() >= n; });
}

bool RawStreamPeer::Send(const std::string& bytes) { return SendCut(bytes, {}); }

bool RawStreamPeer::SendCut(const std::string& bytes, const std::vector<size_t>& cuts) {
    std::shared_ptr<tcp::socket> sock;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        sock = m_impl->client;
    }
    if (!sock) return false;
    size_t at = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        // Skips cuts that are zero, repeated, descending or past the end. Ten bytes with cuts 3
        // and 7 are written as 0-3, 3-7 and 7-10; empty input writes nothing and counts as
        // success.
        if (end <= at || end > bytes.size()) continue;
        // Written on the peer's own thread, where the socket's read runs too; a
        // reply from the bytes callback is already on it.
        bool ok = false;
        // Waiting here for a posted write would block the only thread that could run it.
        if (m_impl->io.get_executor().running_in_this_thread()) {
            boost::system::error_code ec;
            asio::write(*sock, asio::buffer(bytes.data() + at, end - at), ec);
            ok = !ec;
        } else {
            // The promise is shared and the piece copied because the posted write may still run
            // after the 30 second wait has given up.
            auto done = std::make_shared<std::promise<bool>>();
            std::future<bool> written = done->get_future();
            asio::post(m_impl->io, [sock, done, piece = bytes.substr(at, end - at)] {
                boost::system::error_code ec;
                asio::write(*sock, asio::buffer(piece), ec);
                done->set_value(!ec);
            });
            ok = written.wait_for(std::chrono::seconds(30)) == std::future_status::ready && written.get();
        }
        // Pieces written before the failure stay sent.
        if (!ok) return false;
        at = end;
        if (end != bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // separate segments
    }
    return true;
}

void RawStreamPeer::DropClient() {
    std::shared_ptr<tcp::socket> sock;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        sock = m_impl->client;
    }
    if (!sock) return;
    // Returns without waiting for the close; Connected turns false once the pending read has ended
    // with an error.
    asio::post(m_impl->io, [sock] {
        boost::system::error_code e;
        sock->shutdown(tcp::socket::shutdown_both, e);
        sock->close(e);
    });
}

}  // namespace peers
