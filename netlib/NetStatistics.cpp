/*
 * Counts packets and bytes per session, and sums those records for the client. CountReceive and
 * CountSend add each packet to the totals and, for known property numbers, to one category as
 * well. ClientNetStatistics keeps its own connect and disconnect figures but computes traffic from
 * its records on demand.
 */
#include "netlib/NetStatistics.h"

#include "netlib/NetTime.h"

namespace SimpleNetCore {

namespace {
// Relaxed order keeps each sum exact but does not tie counters together: a reader may see a packet
// counted before its bytes.
void Add(std::atomic<int64_t>& c, int64_t v) { c.fetch_add(v, std::memory_order_relaxed); }
}  // namespace

// Categories are 0, 2 and 4 here but 0, 1 and 3 in CountSend. A received packet of property 2 and
// size 9 adds 1 and 9 to both the totals and the heartbeat pair; property 1 reaches the totals
// only.
void NetStatistics::CountReceive(uint8_t property, int64_t size) {
    Add(m_ReceiveAllPackets, 1);
    Add(m_ReceiveAllBytes, size);
    switch (property) {
        case 0: Add(m_ReceiveDataPackets, 1); Add(m_ReceiveDataBytes, size); break;
        case 2: Add(m_ReceiveHeatBeatPackets, 1); Add(m_ReceiveHeatBeatBytes, size); break;
        case 4: Add(m_ReceivePingPackets, 1); Add(m_ReceivePingBytes, size); break;
        default: break;
    }
}

void NetStatistics::CountSend(uint8_t property, int64_t size) {
    Add(m_SendAllPackets, 1);
    Add(m_SendAllBytes, size);
    switch (property) {
        case 0: Add(m_SendDataPackets, 1); Add(m_SendDataBytes, size); break;
        case 1: Add(m_SendHeatBeatPackets, 1); Add(m_SendHeatBeatBytes, size); break;
        case 3: Add(m_SendPingPackets, 1); Add(m_SendPingBytes, size); break;
        default: break;
    }
}

// Leaves out the heartbeat and ping counters. A time still at 0 prints as 0001-01-01 00:00:00.
std::string NetStatistics::ToString() const {
    std::string s;
    s += "ConnectTime:" + NetTime::Format(ConnectTime());
    s += "\nDisconnectTime:" + NetTime::Format(DisconnectTime());
    s += "\nReceiveAllPackets:" + std::to_string(ReceiveAllPackets());
    s += "\nReceiveDataPackets:" + std::to_string(ReceiveDataPackets());
    s += "\nReceiveAllBytes:" + std::to_string(ReceiveAllBytes());
    s += "\nReceiveDataBytes:" + std::to_string(ReceiveDataBytes());
    s += "\nSendAllPackets:" + std::to_string(SendAllPackets());
    s += "\nSendDataPackets:" + std::to_string(SendDataPackets());
    s += "\nSendAllBytes:" + std::to_string(SendAllBytes());
    s += "\nSendDataBytes:" + std::to_string(SendDataBytes());
    return s;
}

void ClientNetStatistics::MarkConnected() { MarkConnected(NetTime::NowTicks()); }
void ClientNetStatistics::MarkConnected(int64_t now) {
    m_lastConnectTime = now;
    // Closes the gap since the last disconnect: down at second 50 and up at 53 adds 30,000,000
    // ticks. The first connection adds nothing because of the -1 marker. Connects and disconnects
    // are expected to alternate.
    if (m_lastDisconnectTime != -1) m_allNoConnnectTime += now - m_lastDisconnectTime;
    ++m_connectTimes;
}
void ClientNetStatistics::MarkDisconnect() { MarkDisconnect(NetTime::NowTicks()); }
void ClientNetStatistics::MarkDisconnect(int64_t now) {
    m_lastDisconnectTime = now;
    ++m_disconnectTimes;
}

// Walks the records on every call, so sums follow live sessions; a null record would be
// dereferenced.
#define NETLIB_SUM(Fn, Field)                         \
    int64_t ClientNetStatistics::Fn() const {         \
        int64_t n = 0;                                \
        for (const auto& d : m_details) n += d->Field(); \
        return n;                                     \
    }
NETLIB_SUM(GetReceiveDataPackets, ReceiveDataPackets)
NETLIB_SUM(GetSendDataPackets, SendDataPackets)
NETLIB_SUM(GetReceiveHeatBeatPackets, ReceiveHeatBeatPackets)
NETLIB_SUM(GetSendHeatBeatPackets, SendHeatBeatPackets)
#undef NETLIB_SUM

std::string ClientNetStatistics::ToString() const {
    std::string s;
    s += "ConnectTimes:" + std::to_string(m_connectTimes);
    s += "\nDisconnectTimes:" + std::to_string(m_disconnectTimes);
    s += "\nReceiveDataPackets:" + std::to_string(GetReceiveDataPackets());
    s += "\nSendDataPackets:" + std::to_string(GetSendDataPackets());
    s += "\nReceiveHeatBeatPackets:" + std::to_string(GetReceiveHeatBeatPackets());
    s += "\nSendHeatBeatPackets:" + std::to_string(GetSendHeatBeatPackets());
    // Whole seconds, rounded down: 25,000,000 ticks print as 2. An outage still going on is not
    // included.
    s += "\nAllNoConnnectTime(s):" + std::to_string(m_allNoConnnectTime / NetTime::TicksPerSecond);
    return s;
}

}  // namespace SimpleNetCore
