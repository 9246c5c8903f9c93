#pragma once
// The KCP reliable-datagram protocol: ARQ over datagrams with selective
// and cumulative acknowledgement, fast resend, window probes and the
// no-delay settings. Segments carry a 24-byte little-endian header (conv,
// cmd, frg, wnd, ts, sn, una, len) and their data. Not thread-safe: the
// owner serialises every call.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class Kcp {
public:
    using Output = std::function<void(const uint8_t* data, size_t size)>;

    static constexpr uint32_t c_overhead = 24;

    Kcp(uint32_t conv, Output output);

    // Queues one whole message, cut into fragments. 0, or below 0 when the
    // message is empty (-1) or needs more fragments than the receive window
    // allows (-2).
    int Send(const uint8_t* data, size_t size);
    // Feeds one datagram. 0, or below 0 when it is short (-1), of another
    // conversation (-1), cut (-2) or of an unknown command (-3).
    int Input(const uint8_t* data, size_t size);
    // Drives timers and flushes; `current` in milliseconds (wrapping).
    void Update(uint32_t current);
    // When Update should next be called.
    uint32_t Check(uint32_t current) const;
    // Size of the next whole message, or -1 when none is complete.
    int PeekSize() const;
    // Takes the next whole message into `buffer`; its size, or below 0
    // (-1 none, -2 incomplete, -3 buffer too small).
    int Recv(uint8_t* buffer, size_t size);
    void Flush();

    void NoDelay(int nodelay, int interval, int resend, int nc);
    void WndSize(int sndwnd, int rcvwnd);
    void SetMinRto(uint32_t ms) { m_rxMinRto = ms; }
    void SetMtu(uint32_t mtu);

    uint32_t conv() const { return m_conv; }
    int WaitSnd() const { return static_cast<int>(m_sndBuf.size() + m_sndQueue.size()); }
    uint32_t rxMinRto() const { return m_rxMinRto; }
    uint32_t interval() const { return m_interval; }
    uint32_t sndWnd() const { return m_sndWnd; }
    uint32_t rcvWnd() const { return m_rcvWnd; }
    int fastResend() const { return m_fastResend; }
    bool noCwnd() const { return m_noCwnd; }
    int noDelay() const { return m_noDelay; }

private:
    struct Segment {
        uint32_t conv = 0, cmd = 0, frg = 0, wnd = 0, ts = 0, sn = 0, una = 0;
        uint32_t resendts = 0, rto = 0, fastack = 0, xmit = 0;
        std::vector<uint8_t> data;
    };
    void UpdateAck(int32_t rtt);
    void ShrinkBuf();
    void ParseAck(uint32_t sn);
    void ParseUna(uint32_t una);
    void ParseFastAck(uint32_t sn);
    void ParseData(Segment&& seg);
    void MoveReady();
    uint32_t WndUnused() const;
    void Encode(std::vector<uint8_t>& out, const Segment& seg) const;

    uint32_t m_conv, m_mtu = 1400, m_mss = 1400 - c_overhead;
    uint32_t m_sndUna = 0, m_sndNxt = 0, m_rcvNxt = 0;
    uint32_t m_ssthresh = 2;
    int32_t m_rxRttval = 0, m_rxSrtt = 0;
    uint32_t m_rxRto = 200, m_rxMinRto = 100;
    uint32_t m_sndWnd = 32, m_rcvWnd = 128, m_rmtWnd = 128, m_cwnd = 0, m_probe = 0;
    uint32_t m_current = 0, m_interval = 100, m_tsFlush = 100;
    bool m_updated = false;
    uint32_t m_tsProbe = 0, m_probeWait = 0;
    uint32_t m_incr = 0;
    int m_noDelay = 0;
    int m_fastResend = 0;
    int m_fastLimit = 5;
    bool m_noCwnd = false;
    std::deque<Segment> m_sndQueue, m_rcvQueue, m_sndBuf, m_rcvBuf;
    std::vector<std::pair<uint32_t, uint32_t>> m_ackList;  // sn, ts
    Output m_output;
};
