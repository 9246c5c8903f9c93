/*
 * Runs the client's connection state on top of NetworkCommon and reports each step to listeners.
 * Connect moves to Connecting; the peer events then set the connected flag, the session and the
 * final state. While the reconnect plugin is at work, OnUpdate brings the state back to
 * Connecting. The server's stop event and the reason names are here too.
 */
#include "netlib/NetworkClientManager.h"

#include "netlib/AutoReconnectPlugin.h"
#include "netlib/NetDebug.h"
#include "netlib/PingPlugins.h"

namespace SimpleNetCore {

NetworkClientManager::NetworkClientManager(std::shared_ptr<ClientConfiguration> configuration)
    : NetworkCommon(std::move(configuration)) {}

NetworkClientManager::~NetworkClientManager() = default;

void NetworkClientManager::Start() {
    NetStart(0);
    // Looks up the plugin registered for property 4; if it is absent or of another type the
    // pointer stays null and Ping() returns -1.
    m_pingPlugin = dynamic_cast<NetPingPlugin*>(Configuration()->GetPlugin(4));
    if (auto* c = dynamic_cast<ClientConfiguration*>(Configuration())) m_autoReconnectPlugin = c->GetReconnectPlugin();
}

bool NetworkClientManager::Connect(const std::string& address, int port) {
    // Each call begins a new summary, which the peer events dereference when statistics are on.
    m_clientNetStatistics = std::make_unique<ClientNetStatistics>();
    if (m_isConnected) {
        NetDebug::LogError("client is connected!");
        return false;
    }
    // A second call during an attempt is refused without a log line or state change.
    if (m_connectState == NetConnectState::Connecting) return false;
    // Announced before the transport is asked, so listeners hear Connecting ahead of the outcome.
    SetNetConnectState(NetConnectState::Connecting);
    SetNetworkTarget(address, port);
    NetDebug::Log("Client connecting to " + address + ":" + std::to_string(port));
    auto t = Transport();
    // True does not yet mean connected; m_isConnected changes only in PeerConnectedEvent.
    if (t && t->Connect(address, port)) return true;
    // Leaves Connecting again, otherwise the check above would refuse the next attempt.
    SetNetConnectState(NetConnectState::DisConnected);
    return false;
}

// When connected, it only asks the transport to close, and the flag stays set until
// OnDisconnectedEvent. When not, it ends any reconnecting by the plugin.
void NetworkClientManager::Disconnect() {
    if (m_isConnected) {
        NetDebug::Log("Client Disconnect");
        if (auto t = Transport(); t && m_session)
            t->Disconnect(m_session->ConnectionId(), EDisconnectReason::DisconnectPeerCalled);
    } else if (m_autoReconnectPlugin) {
        m_autoReconnectPlugin->ForceStopReconnect();
    }
}

bool NetworkClientManager::Send(const INetSerializable& message) {
    // The flag is the guard here, because m_session keeps the old session after a disconnect.
    if (!m_isConnected) {
        NetDebug::LogError("Client not Connected!");
        return false;
    }
    return SendData(m_session, std::nullopt, message);
}

void NetworkClientManager::SetNetConnectState(NetConnectState state) {
    // Filler for states without a cause: even Connected arrives with ConnectionFailed, so
    // listeners should go by the state first.
    SetNetConnectState(state, EDisconnectInfo(EDisconnectReason::ConnectionFailed, 0));
}

void NetworkClientManager::SetNetConnectState(NetConnectState state, const EDisconnectInfo& info) {
    // Stored before the callback, so a listener reading the state sees the new one. Listeners are
    // also called when the state has not changed.
    m_connectState = state;
    OnNetConnectStateChange.Invoke(state, info);
}

int NetworkClientManager::Ping() const { return m_pingPlugin ? m_pingPlugin->Ping() : -1; }
bool NetworkClientManager::EnablePing() const { return m_pingPlugin ? m_pingPlugin->Enable() : false; }
void NetworkClientManager::EnablePing(bool on) {
    if (m_pingPlugin) m_pingPlugin->Enable(on);
}

void NetworkClientManager::PeerConnectedEvent(const std::shared_ptr<Session>& session) {
    NetDebug::Log("Client Peer Connected ! connectionId :" + (session ? session->ToString() : std::string()));
    if (Configuration()->UseStatistics() && session) {
        m_clientNetStatistics->MarkConnected();
        m_clientNetStatistics->AddDetail(session->statistics());
    }
    // Flag and session are set before the notification, so a listener can call Send at once.
    m_isConnected = true;
    m_session = session;
    SetNetConnectState(NetConnectState::Connected);
}

void NetworkClientManager::OnDisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) {
    if (session && Configuration()->UseStatistics()) m_clientNetStatistics->MarkDisconnect();
    NetDebug::Log("Client DisconnectedEvent :" + (session ? session->ToString() : std::string()) +
                  " disconnectInfo:" + EDisconnectReasonName(info.Reason));
    // Cleared before the notification, so a listener may call Connect from its callback.
    m_isConnected = false;
    SetNetConnectState(NetConnectState::DisConnected, info);
}

void NetworkClientManager::OnUpdate(float) {
    // The state check makes this fire once on entering a reconnect rather than every frame.
    if (m_autoReconnectPlugin && m_autoReconnectPlugin->IsReconnecting() &&
        m_connectState != NetConnectState::Connecting)
        SetNetConnectState(NetConnectState::Connecting);
}

void NetworkClientManager::OnStopEvent() {
    // Also ends a pending reconnect, before listeners learn of the stop.
    Disconnect();
    OnStopClient.Invoke();
}

void NetworkServerManager::OnStopEvent() {
    NetDebug::Log(" SimpleNetManager::OnStopServer");
    OnStopServer.Invoke();
}

std::string EDisconnectReasonName(EDisconnectReason r) {
    switch (r) {
        case EDisconnectReason::ConnectionFailed: return "ConnectionFailed";
        case EDisconnectReason::Timeout: return "Timeout";
        case EDisconnectReason::HostUnreachable: return "HostUnreachable";
        case EDisconnectReason::NetworkUnreachable: return "NetworkUnreachable";
        case EDisconnectReason::RemoteConnectionClose: return "RemoteConnectionClose";
        case EDisconnectReason::DisconnectPeerCalled: return "DisconnectPeerCalled";
        case EDisconnectReason::ConnectionRejected: return "ConnectionRejected";
        case EDisconnectReason::InvalidProtocol: return "InvalidProtocol";
        case EDisconnectReason::UnknownHost: return "UnknownHost";
        case EDisconnectReason::Reconnect: return "Reconnect";
    }
    // Reached by values outside the enum: 42 gives "42".
    return std::to_string(int32_t(r));
}

}  // namespace SimpleNetCore
