/*
 * Sends one echo request to an address and times the answer. PingEcho::Create hands out an echo
 * from the set factory or, without one, a SocketEcho, whose constructor parses the address, opens
 * the socket and sends, then leaves the waiting to a thread of its own. That thread reports
 * through atomics, which the caller polls with isDone before reading time. A constructor step that
 * fails leaves the echo done with time -1, so the caller needs no other error path.
 */
#include "netfw/PingEcho.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

std::mutex s_factoryLock;
PingEcho::Factory s_factory;

struct Address {
    sockaddr_storage storage{};
    socklen_t len = 0;
    int family = AF_UNSPEC;
};

bool Parse(const std::string& ip, int port, Address& out) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET, ip.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        out.len = sizeof(sockaddr_in);
        out.family = AF_INET;
        return true;
    }
    if (inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        out.len = sizeof(sockaddr_in6);
        out.family = AF_INET6;
        return true;
    }
    return false;
}

// Ones' complement sum of big-endian 16-bit words, with the carries folded back in. The words
// 0x0800 and 0xF900 add up to 0x10100, fold to 0x0101 and give 0xFEFE.
uint16_t Checksum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum += (p[i] << 8) | p[i + 1];
    if (n & 1) sum += p[n - 1] << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// One echo on a thread of its own: a datagram out, the matching one back.
class SocketEcho : public IPingEcho {
public:
    SocketEcho(const std::string& ip, bool icmp) {
        Address addr;
        if (!Parse(ip, icmp ? 0 : PingEcho::s_udpEchoPort.load(), addr)) {
            m_done = true;
            return;
        }
        int proto = icmp ? (addr.family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6)) : int(IPPROTO_UDP);
        m_fd = socket(addr.family, SOCK_DGRAM, proto);
        if (m_fd < 0) {
            m_done = true;
            return;
        }
        std::random_device rd;
        uint32_t token = rd();
        std::vector<uint8_t> payload(16);
        // The random token marks this request, so that Wait can tell its answer from other
        // datagrams.
        std::memcpy(payload.data() + 8, &token, 4);
        if (icmp) {
            payload[0] = addr.family == AF_INET ? ICMP_ECHO : 128;  // echo request
            payload[6] = static_cast<uint8_t>(token >> 8);
            payload[7] = static_cast<uint8_t>(token);
            // The IPv4 checksum is taken while its own two bytes are still zero. For ICMPv6 the
            // system fills it in, since it also covers the IP addresses.
            if (addr.family == AF_INET) {
                uint16_t c = Checksum(payload.data(), payload.size());
                payload[2] = static_cast<uint8_t>(c >> 8);
                payload[3] = static_cast<uint8_t>(c);
            }
        }
        m_start = std::chrono::steady_clock::now();
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr.storage), addr.len) != 0 ||
            send(m_fd, payload.data(), payload.size(), 0) < 0) {
            m_done = true;
            return;
        }
        m_thread = std::thread([this, payload, icmp] { Wait(payload, icmp); });
    }
    // The thread uses m_fd and the members, so it must be joined before the socket is closed. It
    // looks at m_stop between polls of 20 ms, which bounds the wait here.
    ~SocketEcho() override {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    bool isDone() const override { return m_done; }
    int time() const override { return m_time; }

private:
    void Wait(std::vector<uint8_t> sent, bool icmp) {
        const auto giveUp = m_start + std::chrono::milliseconds(PingEcho::s_giveUpMs.load());
        std::vector<uint8_t> buf(1500);
        while (!m_stop && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(m_fd, buf.data(), buf.size(), 0);
            if (n < 0) break;  // refused: nobody answers there
            // An ICMP answer differs from the request in type and checksum, so only the token in
            // bytes 8 to 11 is compared. A UDP echo must return the whole payload.
            bool match = icmp ? (n >= 12 && std::memcmp(buf.data() + 8, sent.data() + 8, 4) == 0)
                              : (static_cast<size_t>(n) == sent.size() && std::memcmp(buf.data(), sent.data(), n) == 0);
            if (!match) continue;
            // Stored before m_done, so a caller that sees the echo done also sees its time.
            m_time = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - m_start)
                                          .count());
            break;
        }
        m_done = true;
    }

    int m_fd = -1;
    std::chrono::steady_clock::time_point m_start;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_time{-1};
};

}  // namespace

bool PingEcho::IcmpPermitted() {
    // Tried once per process by opening an IPv4 ICMP datagram socket; later calls return the first
    // outcome.
    static const bool permitted = [] {
        int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (fd < 0) return false;
        close(fd);
        return true;
    }();
    return permitted;
}

void PingEcho::SetFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(s_factoryLock);
    s_factory = std::move(factory);
}

std::unique_ptr<IPingEcho> PingEcho::Create(const std::string& ip) {
    {
        std::lock_guard<std::mutex> lock(s_factoryLock);
        // The factory runs with the lock held, so it must not call Create or SetFactory itself.
        if (s_factory) return s_factory(ip);
    }
    return std::make_unique<SocketEcho>(ip, s_preferIcmp && IcmpPermitted());
}
