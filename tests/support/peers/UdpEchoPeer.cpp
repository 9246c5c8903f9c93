/*
 * A single thread polls one socket for each address, puts every datagram that survives the loss
 * into a waiting list with its due time, and sends back those that are due. The sockets are all
 * set up before the thread starts and the list of them never changes afterwards, so it is read
 * without a lock. Only the counters and the stop flag change while both sides use them, and these
 * are atomic.
 */
#include "support/peers/UdpEchoPeer.h"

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

struct UdpEchoPeer::Impl {
    struct One {
        int fd = -1;
        Host host;
        std::atomic<int> received{0};
        uint64_t n = 0;
    };
    // Held by pointer because the atomic member makes One impossible to move.
    std::vector<std::unique_ptr<One>> ones;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;

    void Loop() {
        struct Delayed {
            int fd;
            sockaddr_in to;
            std::string data;
            std::chrono::steady_clock::time_point at;
        };
        std::vector<Delayed> waiting;
        std::vector<pollfd> pfds;
        // Same order as ones, so an index means the same address in both.
        for (auto& o : ones) pfds.push_back(pollfd{o->fd, POLLIN, 0});
        char buf[2048];
        while (!stop) {
            // The 2 ms limit also sets how closely delays are kept when no datagrams arrive.
            if (poll(pfds.data(), pfds.size(), 2) > 0) {
                for (size_t i = 0; i < ones.size(); ++i) {
                    if (!(pfds[i].revents & POLLIN)) continue;
                    sockaddr_in from{};
                    socklen_t fl = sizeof from;
                    ssize_t n = recvfrom(ones[i]->fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
                    if (n < 0) continue;
                    One& o = *ones[i];
                    // Counted before the loss, so dropped datagrams are included.
                    ++o.received;
                    uint64_t k = o.n++;
                    uint64_t p = static_cast<uint64_t>(o.host.lossPercent);
                    // Drops when the running total of p percent reaches a new whole number. With p
                    // = 30 that is the 4th, 7th and 10th of every ten.
                    if ((k + 1) * p / 100 > k * p / 100) continue;
                    waiting.push_back({o.fd, from, std::string(buf, static_cast<size_t>(n)),
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(o.host.delayMs)});
                }
            }
            auto now = std::chrono::steady_clock::now();
            // The whole list is scanned because addresses have different delays, so a later
            // arrival can be due first.
            for (auto it = waiting.begin(); it != waiting.end();) {
                if (it->at <= now) {
                    sendto(it->fd, it->data.data(), it->data.size(), 0, reinterpret_cast<sockaddr*>(&it->to), sizeof it->to);
                    it = waiting.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
};

std::string UdpEchoPeer::Address(size_t index) { return "127.0.0." + std::to_string(index + 2); }

UdpEchoPeer::UdpEchoPeer(const std::vector<Host>& hosts) : m_impl(std::make_unique<Impl>()) {
    for (size_t i = 0; i < hosts.size(); ++i) {
        auto o = std::make_unique<Impl::One>();
        o->host = hosts[i];
        o->fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, Address(i).c_str(), &a.sin_addr);
        // Still 0 for the first address, which lets the system choose; the others then bind to the
        // port read back below.
        a.sin_port = htons(m_impl->port);
        if (bind(o->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("UdpEchoPeer: cannot bind " + Address(i));
        if (i == 0) {
            socklen_t len = sizeof a;
            getsockname(o->fd, reinterpret_cast<sockaddr*>(&a), &len);
            m_impl->port = ntohs(a.sin_port);
        }
        m_impl->ones.push_back(std::move(o));
    }
    m_impl->thread = std::thread([this] { m_impl->Loop(); });
}

UdpEchoPeer::~UdpEchoPeer() {
    m_impl->stop = true;
    // Echoes still waiting at this point are discarded.
    if (m_impl->thread.joinable()) m_impl->thread.join();
    for (auto& o : m_impl->ones) close(o->fd);
}

std::uint16_t UdpEchoPeer::port() const { return m_impl->port; }

// An index past the last address throws std::out_of_range.
int UdpEchoPeer::Received(size_t index) const { return m_impl->ones.at(index)->received; }

}  // namespace peers
