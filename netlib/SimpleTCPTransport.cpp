/*
 * Adapts a SimpleTCP server or client to the transport interface, holding just the one that the
 * constructor's isServer picks. Each call branches on whichever pointer is set, and m_lock guards
 * both pointers. Incoming traffic is polled: Receive takes one message per call and translates it
 * into a TransportEventData. Destroy empties both pointers, after which the other calls return
 * false or 0.
 */
#include "netlib/SimpleTCPTransport.h"

#include "engine/Log.h"
#include "netlib/NetDebug.h"
#include "netlib/simpletcp/SimpleTcp.h"

namespace SimpleNetCore {

SimpleTCPTransport::SimpleTCPTransport(bool isServer) : INetworkTransport(isServer) {
    // The lambdas capture nothing, so the sinks stay valid after this transport is gone.
    SimpleTCP::Logger::SetSinks([](const std::string& t) { engine::Debug::Log(t); },
                                [](const std::string& t) { engine::Debug::LogWarning(t); },
                                [](const std::string& t) { engine::Debug::LogError(t); });
    if (isServer) m_server = std::make_unique<SimpleTCP::Server>();
    else m_client = std::make_unique<SimpleTCP::Client>();
}

SimpleTCPTransport::~SimpleTCPTransport() { Destroy(); }

bool SimpleTCPTransport::Start(int port) {
    std::lock_guard lock(m_lock);
    if (m_server) return m_server->Start(port);
    // A client has nothing to start: true just says it still exists, and Connect does the work.
    return m_client != nullptr;
}

bool SimpleTCPTransport::Connect(const std::string& address, int port) {
    std::lock_guard lock(m_lock);
    if (!m_client) return false;
    try {
        m_client->Connect(address, port);
        // Reached whenever the call did not throw, so true alone does not prove an established
        // connection.
        return true;
    } catch (const std::exception& e) {
        NetDebug::LogError(e.what());
        return false;
    }
}

bool SimpleTCPTransport::Receive(TransportEventData& eventData) {
    // Reset first, so a false return leaves a default event rather than the previous one's data.
    eventData = TransportEventData{};
    SimpleTCP::Message m;
    bool got;
    {
        std::lock_guard lock(m_lock);
        if (m_server) got = m_server->GetNextMessage(m);
        else if (m_client) got = m_client->GetNextMessage(m);
        else return false;
    }
    if (!got) return false;
    switch (m.eventType) {
        case SimpleTCP::EventType::Connected: eventData.type = ENetworkEvent::ConnectEvent; break;
        case SimpleTCP::EventType::Data: eventData.type = ENetworkEvent::DataEvent; break;
        case SimpleTCP::EventType::Disconnected: eventData.type = ENetworkEvent::DisconnectEvent; break;
    }
    eventData.connectionId = m.connectionId;
    eventData.data = std::move(m.data);
    // Any reason other than DisconnectPeerCalled becomes ConnectionFailed. This is filled in for
    // connect and data events too, so read it only with a DisconnectEvent.
    eventData.disconnectInfo = EDisconnectInfo(m.disconnectReason == SimpleTCP::DisconnectReason::DisconnectPeerCalled
                                                   ? EDisconnectReason::DisconnectPeerCalled
                                                   : EDisconnectReason::ConnectionFailed,
                                               0);
    return true;
}

void SimpleTCPTransport::Destroy() {
    std::unique_ptr<SimpleTCP::Server> server;
    std::unique_ptr<SimpleTCP::Client> client;
    {
        std::lock_guard lock(m_lock);
        // Ownership moves out under the lock and the shutdown runs after its release, so other
        // calls need not wait for it. A second Destroy, such as the destructor's, finds null and
        // does nothing.
        server = std::move(m_server);
        client = std::move(m_client);
    }
    if (client) client->Disconnect();
    if (server) server->Stop();
}

bool SimpleTCPTransport::Send(int64_t connectionId, std::span<const uint8_t> data) {
    std::lock_guard lock(m_lock);
    // The span belongs to the caller, so the bytes are copied into a vector that can be handed
    // over.
    std::vector<uint8_t> bytes(data.begin(), data.end());
    if (m_server) return m_server->Send(int32_t(connectionId), std::move(bytes));
    // A client has a single connection, so connectionId is ignored.
    if (m_client) return m_client->Send(std::move(bytes));
    return false;
}

bool SimpleTCPTransport::Disconnect(int64_t connectionId, EDisconnectReason) {
    SimpleTCP::Client* client = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (m_server) return m_server->Disconnect(int32_t(connectionId));
        client = m_client.get();
    }
    if (client) client->Disconnect();
    return client != nullptr;
}

int SimpleTCPTransport::LocalPort() const {
    std::lock_guard lock(m_lock);
    // 0 for a client.
    return m_server ? m_server->LocalPort() : 0;
}

}  // namespace SimpleNetCore
