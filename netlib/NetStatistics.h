/*
 * Holds per-session atomic counters and a client summary that shares ownership of them. Because
 * the summary keeps the records themselves, its sums go on including sessions that have ended. Its
 * own fields are plain integers without a lock.
 */
#pragma once
// Traffic counters of one session (NetStatistics) and the client's summary
// across its connections (ClientNetStatistics).
//
// A session's counters are advanced by the receive, send, heartbeat and ping
// threads (atomic additions) and read anywhere. The client summary belongs to
// the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SimpleNetCore {

// The counters are independent atomics, so several getters read in a row do not form one
// consistent snapshot.
class NetStatistics {
public:
// Makes a getter and an overwriting setter for each name; every name needs a matching m_ field
// below. Setters replace the value, so counting goes through the atomic additions in CountReceive
// and CountSend.
#define NETLIB_COUNTER(Name)                                                      \
    int64_t Name() const { return m_##Name.load(std::memory_order_relaxed); }    \
    void Set##Name(int64_t v) { m_##Name.store(v, std::memory_order_relaxed); }
    NETLIB_COUNTER(ConnectTime)
    NETLIB_COUNTER(DisconnectTime)
    NETLIB_COUNTER(ReceiveAllPackets)
    NETLIB_COUNTER(ReceiveAllBytes)
    NETLIB_COUNTER(ReceiveDataPackets)
    NETLIB_COUNTER(ReceiveDataBytes)
    NETLIB_COUNTER(ReceiveHeatBeatPackets)
    NETLIB_COUNTER(ReceiveHeatBeatBytes)
    NETLIB_COUNTER(ReceivePingPackets)
    NETLIB_COUNTER(ReceivePingBytes)
    NETLIB_COUNTER(SendAllPackets)
    NETLIB_COUNTER(SendAllBytes)
    NETLIB_COUNTER(SendDataPackets)
    NETLIB_COUNTER(SendDataBytes)
    NETLIB_COUNTER(SendHeatBeatPackets)
    NETLIB_COUNTER(SendHeatBeatBytes)
    NETLIB_COUNTER(SendPingPackets)
    NETLIB_COUNTER(SendPingBytes)
#undef NETLIB_COUNTER

    // Counts one packet of `size` bytes (header included) under its property.
    void CountReceive(uint8_t property, int64_t size);
    // Property numbers map to categories differently from CountReceive.
    void CountSend(uint8_t property, int64_t size);

    std::string ToString() const;

private:
    // NetTime ticks; 0 until set.
    std::atomic<int64_t> m_ConnectTime{0}, m_DisconnectTime{0};
    // The categories can add up to less than the totals, since packets of other properties count
    // only there.
    std::atomic<int64_t> m_ReceiveAllPackets{0}, m_ReceiveAllBytes{0}, m_ReceiveDataPackets{0},
        m_ReceiveDataBytes{0}, m_ReceiveHeatBeatPackets{0}, m_ReceiveHeatBeatBytes{0}, m_ReceivePingPackets{0},
        m_ReceivePingBytes{0};
    std::atomic<int64_t> m_SendAllPackets{0}, m_SendAllBytes{0}, m_SendDataPackets{0}, m_SendDataBytes{0},
        m_SendHeatBeatPackets{0}, m_SendHeatBeatBytes{0}, m_SendPingPackets{0}, m_SendPingBytes{0};
};

// Connect and disconnect marks build up the offline time; the traffic getters add up the attached
// records.
class ClientNetStatistics {
public:
    void MarkConnected();
    // Takes the time as an argument, in the same ticks as NetTime::NowTicks.
    void MarkConnected(int64_t nowTicks);
    void MarkDisconnect();
    void MarkDisconnect(int64_t nowTicks);
    // The record must not be null, and adding the same one twice counts its traffic twice.
    void AddDetail(std::shared_ptr<NetStatistics> record) { m_details.push_back(std::move(record)); }

    int64_t GetReceiveDataPackets() const;
    int64_t GetSendDataPackets() const;
    int64_t GetReceiveHeatBeatPackets() const;
    int64_t GetSendHeatBeatPackets() const;
    int32_t ConnectTimes() const { return m_connectTimes; }
    int32_t DisconnectTimes() const { return m_disconnectTimes; }
    // In ticks, and it grows only when a connection returns.
    int64_t AllNoConnnectTime() const { return m_allNoConnnectTime; }
    const std::vector<std::shared_ptr<NetStatistics>>& details() const { return m_details; }
    std::string ToString() const;

private:
    int32_t m_connectTimes = 0;
    int32_t m_disconnectTimes = 0;
    std::vector<std::shared_ptr<NetStatistics>> m_details;
    int64_t m_lastConnectTime = -1;
    // -1 until the first disconnect, which keeps the wait before the first connection out of the
    // offline time.
    int64_t m_lastDisconnectTime = -1;
    int64_t m_allNoConnnectTime = 0;
};

}  // namespace SimpleNetCore
