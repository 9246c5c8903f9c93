#pragma once
// The transport contract of the endpoint engine: numbered connections and a
// pull-style event stream. Receive runs on the engine's receive thread (or in
// the event signal, see SignalsEvents), Send on the sending caller's thread
// (and on plugin threads), the rest on the main thread; every adapter accepts
// calls from several threads.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "netlib/NetTypes.h"

namespace SimpleNetCore {

class INetworkTransport {
public:
    explicit INetworkTransport(bool isServer) : m_isServer(isServer) {}
    virtual ~INetworkTransport() = default;
    bool IsServer() const { return m_isServer; }

    virtual bool Start(int port) = 0;
    virtual bool Connect(const std::string& address, int port) = 0;
    // The next pending event and true, or a cleared record and false; never blocks.
    virtual bool Receive(TransportEventData& eventData) = 0;
    virtual void Destroy() = 0;
    virtual bool Send(int64_t connectionId, std::span<const uint8_t> data) = 0;
    virtual bool Disconnect(int64_t connectionId, EDisconnectReason disconnectReason) = 0;

    // Called (on the transport's own thread) when an event becomes pending, so
    // the receiver can wake instead of polling. Set before Start.
    void SetEventSignal(std::function<void()> signal) { m_eventSignal = std::move(signal); }
    // True when the adapter calls the event signal for every pending event
    // (the engine then runs its receive pass inside the signal, on the
    // transport's thread, instead of on a polling thread of its own).
    virtual bool SignalsEvents() const { return false; }
    // The port a server listens on (useful after Start(0)); 0 otherwise.
    virtual int LocalPort() const { return 0; }

protected:
    void SignalEvent() const {
        if (m_eventSignal) m_eventSignal();
    }

private:
    bool m_isServer;
    std::function<void()> m_eventSignal;
};

}  // namespace SimpleNetCore
