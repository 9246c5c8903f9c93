/*
 * Declares the two endpoints built on NetworkCommon: a client that keeps one session with its
 * connect state, and a server that passes sessions on to its subscribers. Both override the
 * connect and disconnect hooks, which NetworkCommon::Update calls on the main thread while it
 * drains the event queue. Stop calls OnStopEvent before the transport and plugins are released, so
 * that hook can still use them.
 */
#pragma once
// The client endpoint: one outgoing connection with a connect state. Connect,
// Disconnect, Send and the events run on the main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "netlib/NetworkCommon.h"

namespace SimpleNetCore {

class NetPingPlugin;
class AutoReconnectPlugin;

enum class NetConnectState : int32_t { Connecting = 0, Connected = 1, DisConnected = 2 };

class NetworkClientManager : public NetworkCommon {
public:
    explicit NetworkClientManager(std::shared_ptr<ClientConfiguration> configuration);
    ~NetworkClientManager() override;

    engine::Delegate<void()> OnStopClient;
    engine::Delegate<void(NetConnectState, EDisconnectInfo)> OnNetConnectStateChange;

    void Start();
    // Uses the target stored in NetworkCommon, which holds its built-in default until another one
    // is set.
    bool Connect() { return Connect(m_networkAddress, m_networkPort); }
    bool Connect(const std::string& address, int port);
    void Disconnect();
    // "Client not Connected!" and false when not connected.
    bool Send(const INetSerializable& message);
    void SetNetConnectState(NetConnectState state);
    void SetNetConnectState(NetConnectState state, const EDisconnectInfo& info);

    bool IsConnected() const { return m_isConnected; }
    const std::shared_ptr<Session>& GetSession() const { return m_session; }
    NetConnectState ConnectState() const { return m_connectState; }
    ClientNetStatistics& Statistics() { return *m_clientNetStatistics; }
    int Ping() const;
    bool EnablePing() const;
    void EnablePing(bool on);

protected:
    void OnStopEvent() override;
    void OnUpdate(float deltaTime) override;
    void PeerConnectedEvent(const std::shared_ptr<Session>& session) override;
    void OnDisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) override;

private:
    bool m_isConnected = false;
    std::shared_ptr<Session> m_session;
    // Initialized explicitly, since a zero value would read as Connecting.
    NetConnectState m_connectState = NetConnectState::DisConnected;
    // Created with the object because Statistics() dereferences it without a check; it must not
    // become null.
    std::unique_ptr<ClientNetStatistics> m_clientNetStatistics = std::make_unique<ClientNetStatistics>();
    NetPingPlugin* m_pingPlugin = nullptr;
    AutoReconnectPlugin* m_autoReconnectPlugin = nullptr;
};

class NetworkServerManager : public NetworkCommon {
public:
    explicit NetworkServerManager(std::shared_ptr<ServerConfiguration> configuration)
        : NetworkCommon(std::move(configuration)) {}
    // Destroying the server without Stop() still shuts the base down, but OnStopEvent does not
    // run.
    ~NetworkServerManager() override = default;

    engine::Delegate<void(std::shared_ptr<Session>)> OnPeerConnected;
    engine::Delegate<void(std::shared_ptr<Session>, EDisconnectInfo)> OnPeerDisconnected;
    engine::Delegate<void()> OnStopServer;

    // False (logged) when the server is not listening.
    bool Start(int port) { return NetStart(port); }
    // With no type name given, SendData asks the serializer for one. The result is not passed on,
    // so a serializer failure shows only in the log.
    void Send(const std::shared_ptr<Session>& session, const INetSerializable& message) {
        SendData(session, std::nullopt, message);
    }

protected:
    void OnStopEvent() override;
    void PeerConnectedEvent(const std::shared_ptr<Session>& session) override { OnPeerConnected.Invoke(session); }
    // The session is null when a disconnect arrives for a connection id that has no session, so
    // subscribers must check it.
    void OnDisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) override {
        OnPeerDisconnected.Invoke(session, info);
    }
};

}  // namespace SimpleNetCore
