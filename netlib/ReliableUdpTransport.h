#pragma once
// The reliable-UDP transport: peers over a reliable, ordered UDP channel,
// admitted when they present the connect key. Nothing in the program builds
// it. The package is not thread-safe: every call into it takes the
// transport's lock; Receive polls it (the listener runs inside Receive).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "netlib/INetworkTransport.h"

namespace SimpleNetCore {

class ReliableUdpTransport : public INetworkTransport {
public:
    static constexpr const char* DefaultConnectKey = "MuseumK";
    static constexpr uint16_t DefaultBroadcastKey = 9130;

    explicit ReliableUdpTransport(bool isServer);
    ~ReliableUdpTransport() override;

    ReliableUdpTransport& SetConnectKey(std::string connectKey) {
        m_connectKey = std::move(connectKey);
        return *this;
    }
    ReliableUdpTransport& SetBroadcastData(std::string broadcastdata) {
        m_broadcastdata = std::move(broadcastdata);
        return *this;
    }
    ReliableUdpTransport& SetDiscoveryServer(bool discoveryServer, int discoveryPort) {
        m_discoveryServer = discoveryServer;
        m_discoveryPort = discoveryPort;
        return *this;
    }

    bool Start(int port) override;
    bool Connect(const std::string& address, int port) override;
    bool Receive(TransportEventData& eventData) override;
    void Destroy() override;
    bool Send(int64_t connectionId, std::span<const uint8_t> data) override;
    bool Disconnect(int64_t connectionId, EDisconnectReason disconnectReason) override;
    int LocalPort() const override { return m_port; }

private:
    void Poll();
    void* PeerOf(int64_t id) const;

    mutable std::mutex m_lock;
    void* m_netManager = nullptr;  // the package's host
    std::string m_connectKey = DefaultConnectKey;
    [[maybe_unused]] uint16_t m_broadcastKey = DefaultBroadcastKey;
    std::string m_broadcastdata;
    bool m_discoveryServer = false;
    int m_discoveryPort = 0;
    int m_port = 0;
    int64_t m_nextId = 0;
    std::map<int64_t, void*> m_connectPeers;
    std::set<int64_t> m_localDisconnects;
    std::deque<TransportEventData> m_qEventQueue;
};

}  // namespace SimpleNetCore
