#pragma once
// The transport over the library's own TCP socket layer (SimpleTCP). Nothing
// in the program builds it; it serves users of that layer. Any thread.

#include <memory>
#include <mutex>

#include "netlib/INetworkTransport.h"

namespace SimpleTCP {
class Client;
class Server;
}  // namespace SimpleTCP

namespace SimpleNetCore {

class SimpleTCPTransport : public INetworkTransport {
public:
    explicit SimpleTCPTransport(bool isServer);
    ~SimpleTCPTransport() override;

    bool Start(int port) override;
    bool Connect(const std::string& address, int port) override;
    bool Receive(TransportEventData& eventData) override;
    void Destroy() override;
    bool Send(int64_t connectionId, std::span<const uint8_t> data) override;
    bool Disconnect(int64_t connectionId, EDisconnectReason disconnectReason) override;
    int LocalPort() const override;

private:
    mutable std::mutex m_lock;
    std::unique_ptr<SimpleTCP::Server> m_server;
    std::unique_ptr<SimpleTCP::Client> m_client;
};

}  // namespace SimpleNetCore
