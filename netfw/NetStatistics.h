#pragma once
// Message counters of a client; incremented atomically from any thread.

#include <atomic>
#include <cstdint>
#include <string>

class NetStatistics {
public:
    std::atomic<uint64_t> PacketsSent{0};
    std::atomic<uint64_t> PacketsReceived{0};
    std::atomic<uint64_t> BytesSent{0};
    std::atomic<uint64_t> BytesReceived{0};
    std::atomic<uint64_t> PacketLoss{0};
    std::atomic<uint64_t> SequencedPacketLoss{0};

    // PacketLoss * 100 / PacketsSent in whole numbers; 0 without sends.
    uint64_t PacketLossPercent() const;
    // Zeroes every counter except SequencedPacketLoss.
    void Reset();
    std::string ToString() const;
};
