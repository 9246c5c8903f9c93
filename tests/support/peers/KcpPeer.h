#pragma once
// A KCP server on 127.0.0.1 (UDP, ephemeral port), a small independent
// implementation of the protocol: 24-byte little-endian segment headers
// (conv u32, cmd u8, frg u8, wnd u16, ts u32, sn u32, una u32, len u32),
// PUSH 81 acknowledged by ACK 82, fragments counted down in frg, in-order
// delivery, resend of unacknowledged segments every 40 ms. Faults can be
// injected on both directions. Thread-safe; runs its own thread.
//
// Every received segment's window must be what the client can still take:
// `clientWindow` less the segments it holds unread. A client reads all its
// whole messages after each flush, so it holds at most the segments from the
// start of the message around the una it sent before, and at least the
// fragments of a message still cut at its una. A segment with a window
// outside that range is dropped with the rest of its datagram and noted in
// HeaderFaults.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class KcpPeer {
public:
    struct Faults {
        int lossPercent = 0;     // datagrams dropped, each direction, evenly spread
        bool reorder = false;    // outgoing datagrams swapped in pairs
        bool duplicate = false;  // every outgoing datagram sent twice
        bool wrongConv = false;  // outgoing segments carry conv + 1
    };

    explicit KcpPeer(std::uint32_t conv = 1, std::uint16_t clientWindow = 128);
    ~KcpPeer();
    KcpPeer(const KcpPeer&) = delete;
    KcpPeer& operator=(const KcpPeer&) = delete;

    std::uint16_t port() const;
    void SetFaults(Faults faults);
    // Every whole message received is sent back (on by default).
    void SetEcho(bool on);

    std::vector<std::string> Messages() const;  // whole messages received, in order
    size_t MessageCount() const;
    size_t BytesReceived() const;
    bool WaitMessages(size_t n, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
    // Queues one whole message to the client (after its first datagram).
    void Send(const std::string& message);
    int DatagramsIn() const;
    // Why received datagrams were dropped for a wrong header field.
    std::vector<std::string> HeaderFaults() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
