/*
 * Turns whole messages into numbered segments and back, resending each segment until the peer
 * acknowledges it. Send cuts a message into m_sndQueue; Flush moves segments into m_sndBuf as the
 * window opens and packs them, with acks and probes, into datagrams for m_output. Input clears
 * acknowledged segments from m_sndBuf and sorts arriving data into m_rcvBuf, from which MoveReady
 * passes the unbroken run to m_rcvQueue for Recv. Update supplies the clock that Input and Flush
 * read from m_current, and Flush does nothing before the first Update.
 */
#include "netfw/Kcp.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kRtoNdl = 30, kRtoMin = 100, kRtoMax = 60000;
constexpr uint32_t kCmdPush = 81, kCmdAck = 82, kCmdWask = 83, kCmdWins = 84;
constexpr uint32_t kAskSend = 1, kAskTell = 2;
constexpr uint32_t kWndRcv = 128;
constexpr uint32_t kProbeInit = 7000, kProbeLimit = 120000;
constexpr uint32_t kThreshMin = 2;
constexpr uint32_t kMaxFragments = 255;

// Signed distance, so order survives the 32-bit wrap: Diff(2, 0xfffffffe) is 4, and 2 counts as
// later. It holds while the two values are less than 2^31 apart.
int32_t Diff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
}  // namespace

Kcp::Kcp(uint32_t conv, Output output) : m_conv(conv), m_output(std::move(output)) {}

void Kcp::SetMtu(uint32_t mtu) {
    if (mtu < 50) return;
    m_mtu = mtu;
    m_mss = mtu - c_overhead;
}

// A negative argument leaves its setting alone. SetMinRto must come after this call, because a
// nodelay of 0 or more overwrites m_rxMinRto.
void Kcp::NoDelay(int nodelay, int interval, int resend, int nc) {
    if (nodelay >= 0) {
        m_noDelay = nodelay;
        m_rxMinRto = nodelay ? kRtoNdl : kRtoMin;
    }
    if (interval >= 0) m_interval = std::clamp<uint32_t>(static_cast<uint32_t>(interval), 10, 5000);
    if (resend >= 0) m_fastResend = resend;
    if (nc >= 0) m_noCwnd = nc != 0;
}

void Kcp::WndSize(int sndwnd, int rcvwnd) {
    if (sndwnd > 0) m_sndWnd = static_cast<uint32_t>(sndwnd);
    if (rcvwnd > 0) m_rcvWnd = std::max<uint32_t>(static_cast<uint32_t>(rcvwnd), kWndRcv);
}

int Kcp::Send(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    // Rounds up: with the default m_mss of 1376, 3000 bytes make (3000 + 1375) / 1376 = 3
    // fragments.
    size_t count = (size + m_mss - 1) / m_mss;
    // A message is readable only once all its fragments are in m_rcvQueue, which never grows past
    // the window, and frg is one byte on the wire. With a window of 128 the largest message is 127
    // fragments.
    if (count >= std::min<uint32_t>(m_rcvWnd, kMaxFragments)) return -2;
    for (size_t i = 0; i < count; ++i) {
        size_t len = std::min<size_t>(m_mss, size - i * m_mss);
        Segment seg;
        seg.data.assign(data + i * m_mss, data + i * m_mss + len);
        // Counts down to 0, so three fragments carry 2, 1, 0: the first tells PeekSize how many
        // must follow, and the 0 marks the end.
        seg.frg = static_cast<uint32_t>(count - i - 1);
        m_sndQueue.push_back(std::move(seg));
    }
    return 0;
}

int Kcp::PeekSize() const {
    if (m_rcvQueue.empty()) return -1;
    const Segment& first = m_rcvQueue.front();
    if (first.frg == 0) return static_cast<int>(first.data.size());
    if (m_rcvQueue.size() < first.frg + 1) return -1;
    size_t total = 0;
    for (const auto& s : m_rcvQueue) {
        total += s.data.size();
        if (s.frg == 0) break;
    }
    return static_cast<int>(total);
}

int Kcp::Recv(uint8_t* buffer, size_t size) {
    if (m_rcvQueue.empty()) return -1;
    int peek = PeekSize();
    if (peek < 0) return -2;
    if (static_cast<size_t>(peek) > size) return -3;
    // Noted before anything is taken: a full queue advertises a window of 0, and the peer must
    // hear when it opens again.
    bool recover = m_rcvQueue.size() >= m_rcvWnd;
    size_t at = 0;
    while (!m_rcvQueue.empty()) {
        Segment seg = std::move(m_rcvQueue.front());
        m_rcvQueue.pop_front();
        if (!seg.data.empty()) std::memcpy(buffer + at, seg.data.data(), seg.data.size());
        at += seg.data.size();
        if (seg.frg == 0) break;
    }
    // The freed room may let parked segments move up and fill the queue again, so this comes
    // before the test below.
    MoveReady();
    if (recover && m_rcvQueue.size() < m_rcvWnd) m_probe |= kAskTell;
    return static_cast<int>(at);
}

void Kcp::MoveReady() {
    // Stops at the first gap or when the queue is full. m_rcvNxt advances only here and is sent
    // out as una, so data still waiting in m_rcvBuf is not yet cumulatively acknowledged.
    while (!m_rcvBuf.empty() && m_rcvBuf.front().sn == m_rcvNxt && m_rcvQueue.size() < m_rcvWnd) {
        m_rcvQueue.push_back(std::move(m_rcvBuf.front()));
        m_rcvBuf.pop_front();
        ++m_rcvNxt;
    }
}

// Keeps a smoothed round trip and its deviation, and derives the resend timeout. With an interval
// of 100, a first sample of 100 gives 100 + max(100, 4 * 50) = 300; a second of 60 gives deviation
// 47, average 95 and timeout 95 + 188 = 283.
void Kcp::UpdateAck(int32_t rtt) {
    if (m_rxSrtt == 0) {
        m_rxSrtt = rtt;
        m_rxRttval = rtt / 2;
    } else {
        int32_t delta = rtt - m_rxSrtt;
        if (delta < 0) delta = -delta;
        m_rxRttval = (3 * m_rxRttval + delta) / 4;
        m_rxSrtt = (7 * m_rxSrtt + rtt) / 8;
        if (m_rxSrtt < 1) m_rxSrtt = 1;
    }
    uint32_t rto = static_cast<uint32_t>(m_rxSrtt) + std::max<uint32_t>(m_interval, 4 * static_cast<uint32_t>(m_rxRttval));
    m_rxRto = std::clamp<uint32_t>(rto, m_rxMinRto, kRtoMax);
}

// Must follow each removal from m_sndBuf, since the ack range tests and the send window in Flush
// start from m_sndUna.
void Kcp::ShrinkBuf() { m_sndUna = m_sndBuf.empty() ? m_sndNxt : m_sndBuf.front().sn; }

void Kcp::ParseAck(uint32_t sn) {
    if (Diff(sn, m_sndUna) < 0 || Diff(sn, m_sndNxt) >= 0) return;
    for (auto it = m_sndBuf.begin(); it != m_sndBuf.end(); ++it) {
        if (it->sn == sn) {
            m_sndBuf.erase(it);
            break;
        }
        if (Diff(sn, it->sn) < 0) break;
    }
}

void Kcp::ParseUna(uint32_t una) {
    while (!m_sndBuf.empty() && Diff(una, m_sndBuf.front().sn) > 0) m_sndBuf.pop_front();
}

// Input calls this once per datagram with the highest number acknowledged in it. Older segments
// still in m_sndBuf were overtaken, and their count triggers the fast resend in Flush.
void Kcp::ParseFastAck(uint32_t sn) {
    if (Diff(sn, m_sndUna) < 0 || Diff(sn, m_sndNxt) >= 0) return;
    for (auto& seg : m_sndBuf) {
        if (Diff(sn, seg.sn) < 0) break;
        if (sn != seg.sn) ++seg.fastack;
    }
}

void Kcp::ParseData(Segment&& seg) {
    uint32_t sn = seg.sn;
    if (Diff(sn, m_rcvNxt + m_rcvWnd) >= 0 || Diff(sn, m_rcvNxt) < 0) return;
    auto it = m_rcvBuf.end();
    bool repeat = false;
    // Searches from the back, where a new segment usually belongs, and leaves `it` at the
    // insertion point. With 5, 6, 9 held, 7 steps past 9, stops at 6 and goes in before 9.
    while (it != m_rcvBuf.begin()) {
        auto prev = std::prev(it);
        if (prev->sn == sn) {
            repeat = true;
            break;
        }
        if (Diff(sn, prev->sn) > 0) break;
        it = prev;
    }
    if (!repeat) m_rcvBuf.insert(it, std::move(seg));
    MoveReady();
}

int Kcp::Input(const uint8_t* data, size_t size) {
    if (size < c_overhead) return -1;
    uint32_t prevUna = m_sndUna;
    uint32_t maxack = 0;
    bool haveAck = false;
    while (size >= c_overhead) {
        uint32_t conv = Get32(data);
        if (conv != m_conv) return -1;
        uint32_t cmd = data[4], frg = data[5], wnd = Get16(data + 6);
        uint32_t ts = Get32(data + 8), sn = Get32(data + 12), una = Get32(data + 16), len = Get32(data + 20);
        data += c_overhead;
        size -= c_overhead;
        // len comes from the datagram, so it is checked against the bytes left before the data is
        // copied.
        if (size < len) return -2;
        if (cmd != kCmdPush && cmd != kCmdAck && cmd != kCmdWask && cmd != kCmdWins) return -3;
        m_rmtWnd = wnd;
        ParseUna(una);
        ShrinkBuf();
        if (cmd == kCmdAck) {
            // An ack echoes the ts of the segment it answers, so the difference from m_current is
            // the round trip.
            if (Diff(m_current, ts) >= 0) UpdateAck(Diff(m_current, ts));
            ParseAck(sn);
            ShrinkBuf();
            if (!haveAck || Diff(sn, maxack) > 0) maxack = sn;
            haveAck = true;
        } else if (cmd == kCmdPush) {
            if (Diff(sn, m_rcvNxt + m_rcvWnd) < 0) {
                // Also done for a segment already received: its earlier ack may be lost, and the
                // peer would keep resending. Data beyond the window gets no ack.
                m_ackList.emplace_back(sn, ts);
                if (Diff(sn, m_rcvNxt) >= 0) {
                    Segment seg;
                    seg.conv = conv;
                    seg.cmd = cmd;
                    seg.frg = frg;
                    seg.wnd = wnd;
                    seg.ts = ts;
                    seg.sn = sn;
                    seg.una = una;
                    seg.data.assign(data, data + len);
                    ParseData(std::move(seg));
                }
            }
        } else if (cmd == kCmdWask) {
            m_probe |= kAskTell;
        }
        data += len;
        size -= len;
    }
    if (haveAck) ParseFastAck(maxack);
    if (Diff(m_sndUna, prevUna) > 0 && m_cwnd < m_rmtWnd) {
        uint32_t mss = m_mss;
        if (m_cwnd < m_ssthresh) {
            ++m_cwnd;
            m_incr += mss;
        } else {
            if (m_incr < mss) m_incr = mss;
            // Slower growth once m_cwnd reaches m_ssthresh, counted in bytes. With mss 1376 and
            // m_incr 2752 a step adds 688 + 86 = 774, giving 3526, still short of the 3 * 1376 =
            // 4128 needed to widen a window of 2.
            m_incr += (mss * mss) / m_incr + (mss / 16);
            if ((m_cwnd + 1) * mss <= m_incr) m_cwnd = (m_incr + mss - 1) / (mss > 0 ? mss : 1);
        }
        if (m_cwnd > m_rmtWnd) {
            m_cwnd = m_rmtWnd;
            m_incr = m_rmtWnd * mss;
        }
    }
    return 0;
}

uint32_t Kcp::WndUnused() const {
    return m_rcvQueue.size() < m_rcvWnd ? m_rcvWnd - static_cast<uint32_t>(m_rcvQueue.size()) : 0;
}

void Kcp::Encode(std::vector<uint8_t>& o, const Segment& seg) const {
    Put32(o, seg.conv);
    o.push_back(static_cast<uint8_t>(seg.cmd));
    o.push_back(static_cast<uint8_t>(seg.frg));
    Put16(o, seg.wnd);
    Put32(o, seg.ts);
    Put32(o, seg.sn);
    Put32(o, seg.una);
    Put32(o, static_cast<uint32_t>(seg.data.size()));
    o.insert(o.end(), seg.data.begin(), seg.data.end());
}

void Kcp::Flush() {
    if (!m_updated) return;
    const uint32_t current = m_current;
    std::vector<uint8_t> buf;
    buf.reserve(m_mtu + c_overhead);
    auto emit = [&] {
        if (!buf.empty() && m_output) m_output(buf.data(), buf.size());
        buf.clear();
    };
    // Sends what is gathered if the next piece would pass the MTU. A full segment is 24 + m_mss =
    // m_mtu bytes, so it just fits an empty buffer.
    auto room = [&](size_t need) {
        if (buf.size() + need > m_mtu) emit();
    };

    Segment ctl;
    ctl.conv = m_conv;
    ctl.wnd = WndUnused();
    ctl.una = m_rcvNxt;
    ctl.cmd = kCmdAck;
    for (const auto& [sn, ts] : m_ackList) {
        room(c_overhead);
        ctl.sn = sn;
        ctl.ts = ts;
        Encode(buf, ctl);
    }
    m_ackList.clear();
    ctl.sn = ctl.ts = 0;

    // A peer with no room may never speak again if its window update is lost, so it is asked. The
    // first pass only arms a 7000 ms timer; later waits grow by half, 10500 next, up to 120000.
    if (m_rmtWnd == 0) {
        if (m_probeWait == 0) {
            m_probeWait = kProbeInit;
            m_tsProbe = current + m_probeWait;
        } else if (Diff(current, m_tsProbe) >= 0) {
            m_probeWait = std::max(m_probeWait, kProbeInit);
            m_probeWait = std::min(m_probeWait + m_probeWait / 2, kProbeLimit);
            m_tsProbe = current + m_probeWait;
            m_probe |= kAskSend;
        }
    } else {
        m_tsProbe = 0;
        m_probeWait = 0;
    }
    if (m_probe & kAskSend) {
        ctl.cmd = kCmdWask;
        room(c_overhead);
        Encode(buf, ctl);
    }
    if (m_probe & kAskTell) {
        ctl.cmd = kCmdWins;
        room(c_overhead);
        Encode(buf, ctl);
    }
    m_probe = 0;

    uint32_t cwnd = std::min(m_sndWnd, m_rmtWnd);
    // m_cwnd starts at 0, so at least one segment is allowed, or nothing would ever be sent to
    // earn an ack.
    if (!m_noCwnd) cwnd = std::min(cwnd, std::max<uint32_t>(m_cwnd, 1));
    // With m_sndUna 10 and cwnd 4, numbers 10 to 13 may be in flight.
    while (Diff(m_sndNxt, m_sndUna + cwnd) < 0 && !m_sndQueue.empty()) {
        Segment seg = std::move(m_sndQueue.front());
        m_sndQueue.pop_front();
        seg.conv = m_conv;
        seg.cmd = kCmdPush;
        seg.ts = current;
        seg.sn = m_sndNxt++;
        seg.una = m_rcvNxt;
        seg.resendts = current;
        seg.rto = m_rxRto;
        seg.fastack = 0;
        seg.xmit = 0;
        m_sndBuf.push_back(std::move(seg));
    }

    const uint32_t resent = m_fastResend > 0 ? static_cast<uint32_t>(m_fastResend) : 0xffffffffu;
    const uint32_t rtomin = m_noDelay == 0 ? (m_rxRto >> 3) : 0;
    bool change = false, lost = false;
    for (auto& seg : m_sndBuf) {
        bool needsend = false;
        if (seg.xmit == 0) {
            needsend = true;
            ++seg.xmit;
            seg.rto = m_rxRto;
            seg.resendts = current + seg.rto + rtomin;
        } else if (Diff(current, seg.resendts) >= 0) {
            needsend = true;
            ++seg.xmit;
            if (m_noDelay == 0) {
                // On a timeout, a segment rto of 200 with m_rxRto 200 becomes 400 here, but 300
                // with no-delay on.
                seg.rto += std::max(seg.rto, m_rxRto);
            } else {
                uint32_t step = m_noDelay < 2 ? seg.rto : m_rxRto;
                seg.rto += step / 2;
            }
            seg.resendts = current + seg.rto;
            lost = true;
        } else if (seg.fastack >= resent) {
            if (static_cast<int>(seg.xmit) <= m_fastLimit || m_fastLimit <= 0) {
                needsend = true;
                ++seg.xmit;
                seg.fastack = 0;
                seg.resendts = current + seg.rto;
                change = true;
            }
        }
        if (needsend) {
            // Refreshed on each transmission, so the echoed ts times this one and the peer gets
            // the current window and una.
            seg.ts = current;
            seg.wnd = ctl.wnd;
            seg.una = m_rcvNxt;
            room(c_overhead + seg.data.size());
            Encode(buf, seg);
        }
    }
    emit();

    if (change) {
        uint32_t inflight = m_sndNxt - m_sndUna;
        m_ssthresh = std::max(inflight / 2, kThreshMin);
        m_cwnd = m_ssthresh + resent;
        m_incr = m_cwnd * m_mss;
    }
    // Runs after the fast-resend case so that a timeout wins: the window drops to 1 and grows anew
    // from the next flush.
    if (lost) {
        m_ssthresh = std::max(cwnd / 2, kThreshMin);
        m_cwnd = 1;
        m_incr = m_mss;
    }
    if (m_cwnd < 1) {
        m_cwnd = 1;
        m_incr = m_mss;
    }
}

void Kcp::Update(uint32_t current) {
    m_current = current;
    if (!m_updated) {
        m_updated = true;
        m_tsFlush = current;
    }
    int32_t slap = Diff(current, m_tsFlush);
    // A clock jump of ten seconds or more either way restarts the schedule from now.
    if (slap >= 10000 || slap < -10000) {
        m_tsFlush = current;
        slap = 0;
    }
    if (slap >= 0) {
        m_tsFlush += m_interval;
        // Keeps a steady beat without a burst of late flushes. With interval 100 and a flush due
        // at 1000, a call at 1030 sets 1100, while one at 1250 sets 1350.
        if (Diff(current, m_tsFlush) >= 0) m_tsFlush = current + m_interval;
        Flush();
    }
}

// Gives the earlier of the next flush and the nearest resend deadline, at most one interval ahead.
// At 1030, with the flush due at 1100 and a resend at 1050, it returns 1050.
uint32_t Kcp::Check(uint32_t current) const {
    if (!m_updated) return current;
    uint32_t tsFlush = m_tsFlush;
    if (Diff(current, tsFlush) >= 10000 || Diff(current, tsFlush) < -10000) tsFlush = current;
    if (Diff(current, tsFlush) >= 0) return current;
    uint32_t tmFlush = static_cast<uint32_t>(Diff(tsFlush, current));
    uint32_t tmPacket = 0xffffffffu;
    for (const auto& seg : m_sndBuf) {
        int32_t d = Diff(seg.resendts, current);
        if (d <= 0) return current;
        tmPacket = std::min(tmPacket, static_cast<uint32_t>(d));
    }
    uint32_t minimal = std::min(tmPacket, tmFlush);
    if (minimal >= m_interval) minimal = m_interval;
    return current + minimal;
}
