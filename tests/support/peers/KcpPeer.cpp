/*
 * A single thread owns the protocol work: each pass of Loop waits briefly for a datagram, lets
 * Input acknowledge it and join its fragments into messages, then cuts queued messages into
 * segments and sends those that are new or due again. Replies and pushes go through Out, which
 * applies loss, reordering and duplication before Raw writes to the socket. Callers share this
 * state with the thread under one mutex, so Send and the setters only change fields that the
 * thread reads later. Nothing is sent until a first datagram has shown where the client is.
 */
#include "support/peers/KcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace peers {

namespace {
constexpr uint8_t kPush = 81, kAck = 82, kWask = 83, kWins = 84;
constexpr size_t kHead = 24, kMss = 1376;

// The top byte is widened to unsigned before its shift, since a promoted byte is a signed int and
// shifting it by 24 could reach the sign bit.
uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Wr32(std::string& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o += static_cast<char>((v >> (8 * i)) & 0xff);
}
uint32_t NowMs() {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
// Drops p% of calls, spread evenly.
struct Dropper {
    uint64_t n = 0;
    bool Drop(int p) {
        // Drops the call on which the running total of p percent reaches a new whole number. With
        // p = 25 the totals are 0, 0, 0, 1, so the fourth call of every four is dropped; p = 100
        // drops each call.
        bool d = (n + 1) * static_cast<uint64_t>(p) / 100 > n * static_cast<uint64_t>(p) / 100;
        ++n;
        return d;
    }
};
}  // namespace

struct KcpPeer::Impl {
    uint32_t conv;
    uint16_t clientWindow = 128;
    int fd = -1;
    uint16_t port = 0;
    sockaddr_in client{};
    bool haveClient = false;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    Faults faults;
    bool echo = true;
    // Receiving.
    uint32_t rcvNext = 0;
    std::map<uint32_t, std::pair<uint8_t, std::string>> early;  // sn -> frg, data
    // Fragments joined so far of a message whose last fragment has not been delivered yet.
    std::string partial;
    std::vector<std::string> messages;
    size_t bytes = 0;
    int datagramsIn = 0;
    // The window check: the client's una before the current one and its latest.
    uint32_t unaBefore = 0, unaLatest = 0;
    std::vector<std::string> headerFaults;
    // Sending.
    uint32_t sndNext = 0;
    struct OutSeg {
        uint8_t frg;
        std::string data;
        uint32_t sentAt = 0;
        bool sent = false;
    };
    // Ordered by sn, so the sending pass in Loop meets the oldest segments first.
    std::map<uint32_t, OutSeg> unacked;
    // Gets one entry for each sn handed out, starting from 0, so it must grow in step with
    // sndNext.
    std::vector<uint32_t> messageStart;  // by sn: the sn of its message's first fragment
    std::vector<std::string> queued;  // whole messages waiting
    Dropper dropIn, dropOut;
    std::string held;  // a datagram held back for reordering

    // The header carries rcvNext as una at the moment of the call. A resent segment is therefore
    // built afresh and reports the current progress.
    std::string Segment(uint8_t cmd, uint8_t frg, uint32_t ts, uint32_t sn, const std::string& data) {
        std::string s;
        Wr32(s, faults.wrongConv ? conv + 1 : conv);
        s += static_cast<char>(cmd);
        s += static_cast<char>(frg);
        s += static_cast<char>(128 & 0xff);
        s += static_cast<char>(0);
        Wr32(s, ts);
        Wr32(s, sn);
        Wr32(s, rcvNext);
        Wr32(s, static_cast<uint32_t>(data.size()));
        return s + data;
    }

    void Raw(const std::string& d) {
        if (!haveClient) return;
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
    }
    // Loss comes first, so a dropped datagram takes no part in a swap. With reordering on, A, B,
    // C, D leave as B, A, D, C; duplication applies only while reordering is off.
    void Out(const std::string& d) {
        if (faults.lossPercent && dropOut.Drop(faults.lossPercent)) return;
        if (faults.reorder) {
            if (held.empty()) {
                held = d;
                return;
            }
            Raw(d);
            Raw(held);
            held.clear();
            return;
        }
        Raw(d);
        if (faults.duplicate) Raw(d);
    }

    // Needs the lock held. Walks all segments packed in one datagram and collects the answers in
    // replies, which the caller sends even if a later segment ends the walk early.
    void Input(const uint8_t* p, size_t n, std::vector<std::string>& replies) {
        while (n >= kHead) {
            uint32_t c = Rd32(p);
            uint8_t cmd = p[4], frg = p[5];
            uint32_t ts = Rd32(p + 8), sn = Rd32(p + 12), una = Rd32(p + 16), len = Rd32(p + 20);
            // The loop condition keeps n - kHead from wrapping, so this comparison bounds len
            // before the payload is read.
            if (c != conv || n - kHead < len) return;
            const uint32_t wnd = p[6] | (p[7] << 8);
            if (una != unaLatest) {
                unaBefore = unaLatest;
                unaLatest = una;
            }
            // Unread: at most from the message around the una before, at least
            // the fragments of the message still cut at una.
            auto start = [&](uint32_t at) { return at < messageStart.size() ? messageStart[at] : at; };
            // Example: one message has sn 0 to 2 and una moves from 0 to 2. Both starts are 0, so
            // most and least are 2 and a client window of 128 must be reported as 126. When una
            // then moves to 3, most is 3 and least is 0, which allows 125 to 128.
            const uint32_t most = una - start(unaBefore), least = una - start(una);
            // Written as sums because subtracting from the unsigned clientWindow could wrap below
            // zero.
            if (wnd + most < clientWindow || wnd + least > clientWindow) {
                headerFaults.push_back("window " + std::to_string(wnd) + " with una " + std::to_string(una) +
                                       ", not within " + std::to_string(clientWindow) + " - " +
                                       std::to_string(most) + " .. " + std::to_string(clientWindow) + " - " +
                                       std::to_string(least));
                return;
            }
            // una confirms every segment before it, even if its own ACK was lost. The signed
            // difference compares sequence numbers across a wrap.
            for (auto it = unacked.begin(); it != unacked.end();)
                it = static_cast<int32_t>(it->first - una) < 0 ? unacked.erase(it) : std::next(it);
            if (cmd == kAck) {
                unacked.erase(sn);
            } else if (cmd == kPush) {
                // Repeated segments are acknowledged too: the earlier ACK may have been lost, and
                // the client would otherwise keep resending.
                replies.push_back(Segment(kAck, 0, ts, sn, ""));
                if (static_cast<int32_t>(sn - rcvNext) >= 0 && !early.count(sn))
                    early[sn] = {frg, std::string(reinterpret_cast<const char*>(p + kHead), len)};
                // Delivers the unbroken run from rcvNext. If 5 and 6 wait in early and 4 arrives,
                // all three are taken and rcvNext becomes 7.
                while (early.count(rcvNext)) {
                    auto [f, d] = early[rcvNext];
                    early.erase(rcvNext);
                    ++rcvNext;
                    partial += d;
                    // frg counts down to 0, so 0 marks the last fragment and completes the
                    // message.
                    if (f == 0) {
                        bytes += partial.size();
                        messages.push_back(partial);
                        if (echo) queued.push_back(partial);
                        partial.clear();
                    }
                }
            } else if (cmd == kWask) {
                replies.push_back(Segment(kWins, 0, NowMs(), 0, ""));
            }
            p += kHead + len;
            n -= kHead + len;
        }
    }

    void Loop() {
        std::vector<uint8_t> buf(65536);
        while (!stop) {
            pollfd pfd{fd, POLLIN, 0};
            // The 5 ms limit lets the thread notice stop, new messages and due resends while no
            // datagrams arrive.
            if (poll(&pfd, 1, 5) > 0) {
                sockaddr_in from{};
                socklen_t fl = sizeof from;
                ssize_t n = recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fl);
                if (n > 0) {
                    std::lock_guard<std::mutex> g(lock);
                    client = from;
                    haveClient = true;
                    // Counted before loss is applied, so dropped datagrams are included.
                    ++datagramsIn;
                    if (!(faults.lossPercent && dropIn.Drop(faults.lossPercent))) {
                        std::vector<std::string> replies;
                        Input(buf.data(), static_cast<size_t>(n), replies);
                        for (auto& r : replies) Out(r);
                    }
                }
                changed.notify_all();
            }
            std::lock_guard<std::mutex> g(lock);
            if (!haveClient) continue;
            for (auto& m : queued) {
                // An empty message still takes one segment, or the client would never see it. 3000
                // bytes give three, with frg 2, 1, 0 and sizes 1376, 1376, 248.
                size_t count = m.empty() ? 1 : (m.size() + kMss - 1) / kMss;
                const uint32_t first = sndNext;
                for (size_t i = 0; i < count; ++i) {
                    messageStart.push_back(first);
                    unacked[sndNext++] = OutSeg{static_cast<uint8_t>(count - i - 1), m.substr(i * kMss, kMss)};
                }
            }
            queued.clear();
            uint32_t now = NowMs();
            int inFlight = 0;
            for (auto& [sn, o] : unacked) {
                if (++inFlight > 64) break;  // stays inside the client's window
                // Unsigned subtraction gives the right age even when the 32-bit millisecond clock
                // wraps.
                if (!o.sent || now - o.sentAt >= 40) {
                    o.sent = true;
                    o.sentAt = now;
                    Out(Segment(kPush, o.frg, now, sn, o.data));
                }
            }
            // With nothing left to resend, no further datagram may come to pair with the held one,
            // so it goes out alone.
            if (!held.empty() && unacked.empty()) {
                Raw(held);
                held.clear();
            }
        }
    }
};

KcpPeer::KcpPeer(std::uint32_t conv, std::uint16_t clientWindow) : m_impl(std::make_unique<Impl>()) {
    m_impl->conv = conv;
    m_impl->clientWindow = clientWindow;
    m_impl->fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_impl->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("KcpPeer: bind");
    socklen_t len = sizeof a;
    getsockname(m_impl->fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_impl->port = ntohs(a.sin_port);
    // Started last, because Loop uses the socket at once.
    m_impl->thread = std::thread([this] { m_impl->Loop(); });
}

KcpPeer::~KcpPeer() {
    m_impl->stop = true;
    // Joined before the close, so the thread never polls a closed descriptor.
    if (m_impl->thread.joinable()) m_impl->thread.join();
    close(m_impl->fd);
}

std::uint16_t KcpPeer::port() const { return m_impl->port; }

void KcpPeer::SetFaults(Faults faults) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->faults = faults;
}

void KcpPeer::SetEcho(bool on) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->echo = on;
}

std::vector<std::string> KcpPeer::Messages() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->messages;
}

size_t KcpPeer::MessageCount() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->messages.size();
}

size_t KcpPeer::BytesReceived() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->bytes;
}

int KcpPeer::DatagramsIn() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->datagramsIn;
}

std::vector<std::string> KcpPeer::HeaderFaults() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->headerFaults;
}

// Counts messages since construction, not since the call. Waiting releases the lock so the thread
// can add messages, and the 5 ms steps keep the time limit checked when nothing arrives.
bool KcpPeer::WaitMessages(size_t n, std::chrono::milliseconds bound) const {
    auto end = std::chrono::steady_clock::now() + bound;
    std::unique_lock<std::mutex> g(m_impl->lock);
    while (m_impl->messages.size() < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        m_impl->changed.wait_for(g, std::chrono::milliseconds(5));
    }
    return true;
}

void KcpPeer::Send(const std::string& message) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->queued.push_back(message);
}

}  // namespace peers
