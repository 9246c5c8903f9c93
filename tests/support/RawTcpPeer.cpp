/*
 * A TCP client for the loopback address that works on raw bytes or on frames with a four-byte
 * big-endian length in front. ReadFrame gathers bytes in m_pending, so what follows one frame
 * serves the next call; the other readers take from the socket directly and never look there. m_fd
 * is -1 while there is no connection.
 */
#include "support/RawTcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace testsupport {

bool RawTcpPeer::Connect(int port) {
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
// an error return instead of a SIGPIPE that would end the process.
bool RawTcpPeer::Send(const std::vector<uint8_t>& bytes) {
    size_t off = 0;
    while (m_fd >= 0 && off < bytes.size()) {
        ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += size_t(n);
    }
    return m_fd >= 0;
}

bool RawTcpPeer::SendFrame(const std::vector<uint8_t>& packet) {
    const uint32_t n = uint32_t(packet.size());
    // Highest byte first: a packet of 258 bytes is preceded by 0, 0, 1, 2.
    std::vector<uint8_t> frame{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    frame.insert(frame.end(), packet.begin(), packet.end());
    return Send(frame);
}

// Returns the number of bytes read, 0 when the connection is closed, reset or was never open, and
// -1 when nothing came in time or the call failed.
long RawTcpPeer::ReadSome(uint8_t* out, size_t max, double seconds) {
    if (m_fd < 0) return 0;
    pollfd p{m_fd, POLLIN, 0};
    int r = ::poll(&p, 1, int(seconds * 1000));
    if (r <= 0) return -1;
    for (;;) {
        ssize_t n = ::recv(m_fd, out, max, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ECONNRESET || errno == EPIPE)) return 0;
        return long(n);
    }
}

bool RawTcpPeer::WaitClosed(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint8_t buf[4096];
    while (m_fd >= 0) {
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        long n = ReadSome(buf, sizeof buf, left);
        if (n == 0) return true;
        // ReadSome can return -1 a little early, since its timeout is cut to whole milliseconds,
        // so only the deadline decides. Data that arrives meanwhile is thrown away.
        if (n < 0 && std::chrono::steady_clock::now() >= until) return false;
    }
    return true;
}

bool RawTcpPeer::ReadFrame(std::vector<uint8_t>& packet, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint8_t buf[4096];
    for (;;) {
        if (m_pending.size() >= 4) {
            const uint32_t n = uint32_t(m_pending[0]) << 24 | uint32_t(m_pending[1]) << 16 |
                               uint32_t(m_pending[2]) << 8 | uint32_t(m_pending[3]);
            // On a timeout an incomplete frame stays in m_pending, and a later call carries on
            // from there.
            if (m_pending.size() >= 4 + size_t(n)) {
                packet.assign(m_pending.begin() + 4, m_pending.begin() + 4 + long(n));
                m_pending.erase(m_pending.begin(), m_pending.begin() + 4 + long(n));
                return true;
            }
        }
        const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        long got = ReadSome(buf, sizeof buf, left);
        if (got == 0) return false;
        if (got > 0) m_pending.insert(m_pending.end(), buf, buf + got);
    }
}

// Discards what has already arrived without waiting. True means the connection still looks open,
// false that it has ended.
bool RawTcpPeer::Drain() {
    uint8_t buf[4096];
    while (m_fd >= 0) {
        long n = ReadSome(buf, sizeof buf, 0);
        if (n == 0) return false;
        if (n < 0) return true;
    }
    return false;
}

void RawTcpPeer::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // Connect closes first, so leftover bytes of an old connection cannot be taken for the start
    // of a new frame.
    m_pending.clear();
}

}  // namespace testsupport
