/*
 * Computes the loss percentage, clears the counters and prints them as text, one per line.
 */
#include "netfw/NetStatistics.h"

uint64_t NetStatistics::PacketLossPercent() const {
    // Read once, so a Reset on another thread can't put a zero between the test and the division;
    // 3 lost of 200 sent gives 300 / 200 = 1.
    uint64_t sent = PacketsSent;
    return sent == 0 ? 0 : PacketLoss * 100 / sent;
}

void NetStatistics::Reset() {
    PacketsSent = 0;
    PacketsReceived = 0;
    BytesSent = 0;
    BytesReceived = 0;
    PacketLoss = 0;
}

std::string NetStatistics::ToString() const {
    return "BytesReceived: " + std::to_string(BytesReceived.load()) + "\nPacketsReceived: " +
           std::to_string(PacketsReceived.load()) + "\nBytesSent: " + std::to_string(BytesSent.load()) +
           "\nPacketsSent: " + std::to_string(PacketsSent.load()) + "\nPacketLoss: " + std::to_string(PacketLoss.load()) +
           "\nPacketLossPercent: " + std::to_string(PacketLossPercent()) + "\n";
}
