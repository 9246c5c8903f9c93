#pragma once
// The TCP message transport: each message travels as a four-byte big-endian
// length and that many bytes (at most 16,384); an incoming length outside
// 0..16,384 closes the connection (checked before the frame's buffer is
// made); Nagle is off; a write blocked for 5 s closes the connection; a frame
// not complete within the frame deadline of its first byte closes the
// connection; a server past its connection cap closes each new connection at
// once. The server hands out connection ids 1, 2, ...; the client's one
// connection is id 0. Socket work runs on the transport's own thread, but a
// send with nothing queued is written on the sender's thread without
// blocking; every operation may be called from any thread. Events wait in
// the transport only until its event signal pulls them (the endpoint runs its
// receive pass in the signal, on this thread, and hands the records to the
// main thread through its bounded hand-over queue: see NetworkCommon.h for
// the bound and the drop at it). The write watchdog is armed once per run of
// queued writes, not per packet. Each read takes what has arrived and cuts
// its frames in place; what a sender's write leaves and frames queued while a
// write runs leave together in the next write.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "netlib/INetworkTransport.h"

namespace SimpleNetCore {

class TcpMessagePackage;

struct TcpServerLimits {
    // Open server connections at most; one more is closed as it is accepted.
    int maxConnections = 64;
    // From a frame's first byte to its last, in milliseconds.
    int frameTimeoutMs = 10000;
};

class TcpFrameTransport : public INetworkTransport {
public:
    static constexpr int MaxMessageSize = 16384;
    static constexpr int SendTimeoutMs = 5000;

    explicit TcpFrameTransport(bool isServer);
    ~TcpFrameTransport() override;

    bool Start(int port) override;
    // The IPv4 address a server listens on ("" for every address, the
    // default). Set before Start.
    void SetBindAddress(std::string address) { m_bindAddress = std::move(address); }
    // Connection cap and frame deadline. Set before Start or Connect.
    void SetLimits(TcpServerLimits limits) { m_limits = limits; }
    const TcpServerLimits& Limits() const { return m_limits; }
    // Bytes held for frames still arriving, over every connection.
    int64_t BufferedBytes() const;
    bool Connect(const std::string& address, int port) override;
    bool Receive(TransportEventData& eventData) override;
    void Destroy() override;
    // False when the message is refused (too large, no such or no open
    // connection) or the transport is gone.
    bool Send(int64_t connectionId, std::span<const uint8_t> data) override;
    bool Disconnect(int64_t connectionId, EDisconnectReason disconnectReason) override;
    int LocalPort() const override;
    // Every event is signalled from the transport's thread as it is queued.
    bool SignalsEvents() const override { return true; }
    // The peer's address text of a server connection; "" when unknown.
    std::string GetClientAddress(int64_t connectionId) const;

private:
    std::shared_ptr<TcpMessagePackage> Package() const;

    mutable std::mutex m_lock;
    std::shared_ptr<TcpMessagePackage> m_package;
    EDisconnectInfo m_disconnectInfo;
    std::string m_bindAddress;
    TcpServerLimits m_limits;
};

}  // namespace SimpleNetCore
