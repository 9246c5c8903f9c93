/*
 * One thread accepts connections and gives each its own worker, which reads a request up to the
 * end of its headers, records the target, waits as the scripted reply says, answers and closes.
 * The lock guards the reply, the targets and the worker list. Every wait is cut into short steps
 * that check stop, so destruction can end even requests that hang.
 */
#include "support/peers/SlowHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace peers {

struct SlowHttpPeer::Impl {
    int fd = -1;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread acceptor;
    std::vector<std::thread> workers;
    mutable std::mutex lock;
    Reply reply;
    std::vector<std::string> targets;

    void Serve(int c) {
        std::string req;
        char buf[4096];
        // Stops at the blank line after the headers; a request body is not waited for.
        while (!stop && req.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        Reply r;
        {
            std::lock_guard<std::mutex> g(lock);
            // Copied once, so a later SetReply does not change a request that is already waiting.
            r = reply;
            // The target lies between the first two spaces: "GET /a?x=1 HTTP/1.1" records
            // "/a?x=1". Without two spaces nothing is recorded.
            auto sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos) targets.push_back(req.substr(sp1 + 1, sp2 - sp1 - 1));
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs);
        // A hanging request leaves this loop only at stop, and is then closed without an answer.
        while (!stop && (r.hang || std::chrono::steady_clock::now() < until))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!stop) {
            std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: application/json\r\n"
                              "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
            // MSG_NOSIGNAL turns a write to a client that has gone into an error instead of a
            // SIGPIPE that would end the process.
            send(c, out.data(), out.size(), MSG_NOSIGNAL);
        }
        close(c);
    }
};

SlowHttpPeer::SlowHttpPeer() : m_impl(std::make_unique<Impl>()) {
    m_impl->fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_impl->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_impl->fd, 16) != 0)
        throw std::runtime_error("SlowHttpPeer: cannot listen");
    socklen_t len = sizeof a;
    getsockname(m_impl->fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_impl->port = ntohs(a.sin_port);
    m_impl->acceptor = std::thread([this] {
        while (!m_impl->stop) {
            pollfd p{m_impl->fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(m_impl->fd, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard<std::mutex> g(m_impl->lock);
            m_impl->workers.emplace_back([this, c] { m_impl->Serve(c); });
        }
    });
}

SlowHttpPeer::~SlowHttpPeer() {
    m_impl->stop = true;
    // The acceptor goes first so that the worker list can no longer grow. The lock is not held
    // while joining, since a worker may need it to finish.
    m_impl->acceptor.join();
    for (auto& w : m_impl->workers) w.join();
    close(m_impl->fd);
}

std::uint16_t SlowHttpPeer::port() const { return m_impl->port; }

std::string SlowHttpPeer::base() const { return "http://127.0.0.1:" + std::to_string(m_impl->port); }

void SlowHttpPeer::SetReply(Reply reply) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->reply = std::move(reply);
}

std::vector<std::string> SlowHttpPeer::Targets() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->targets;
}

}  // namespace peers
