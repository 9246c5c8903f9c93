#pragma once
// The standard stacks: NetClient (TCP message transport, serializer, client
// dispatcher, ping, gzip, RC4, reconnect, statistics, controllers, discovery)
// and NetServer (the same server-side, with the services). Static, main
// thread; Update is pumped once per frame by the owner.

#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "engine/Delegate.h"
#include "netlib/Discovery.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/Player.h"
#include "netlib/ServiceBase.h"
#include "netlib/TcpFrameTransport.h"

namespace SimpleNetManager {

class NetClient {
public:
    static inline engine::Delegate<void()> OnInit;

    static void Init(int port);
    // Connects to (address, stored port); throws "no SetNetworkServerManager!" before Init.
    static void Start(const std::string& address);
    static void Update(float deltaTime);
    static void Stop();

    static SimpleNetCore::NetworkClientManager* NetManager() { return s_netManager.get(); }
    static DiscoveryPeerManager& DiscoveryServerManager();
    static ClientControllerManager& ControllerManager();
    static std::shared_ptr<Player> GetPlayer();
    static int Port() { return s_port; }
    // Where the broadcasters probe from and to, for the discovery manager made
    // next (default: every local IPv4 interface, 255.255.255.255). Kept across Stop.
    static void SetDiscoveryTarget(std::vector<NetworkInfo> networks, std::string broadcastAddress);

private:
    static inline std::optional<std::vector<NetworkInfo>> s_discoveryNetworks;
    static inline std::string s_broadcastAddress = "255.255.255.255";
    static inline std::unique_ptr<SimpleNetCore::NetworkClientManager> s_netManager;
    static inline int s_port = 0;
    static inline std::unique_ptr<DiscoveryPeerManager> s_discovery;
    static inline std::unique_ptr<ClientControllerManager> s_controllers;
};

class NetServer {
public:
    // False (logged) when the server is not listening.
    static bool Start(int port);
    // The same, listening on one IPv4 address only ("" for all).
    static bool Start(int port, const std::string& bindAddress);
    static void Update(float deltaTime);
    static void Stop();

    static SimpleNetCore::NetworkServerManager* NetManager() { return s_netManager.get(); }
    static ServiceManager& GetServiceManager();
    static UDPDiscoverServerManager& DiscoverServer();
    // Connection cap and frame deadline of the server made next. Kept across Stop.
    static void SetLimits(SimpleNetCore::TcpServerLimits limits) { s_limits = limits; }
    static const SimpleNetCore::TcpServerLimits& Limits() { return s_limits; }

private:
    static inline SimpleNetCore::TcpServerLimits s_limits;
    static inline std::unique_ptr<SimpleNetCore::NetworkServerManager> s_netManager;
    static inline std::unique_ptr<ServiceManager> s_services;
    static inline std::unique_ptr<UDPDiscoverServerManager> s_discover;
};

}  // namespace SimpleNetManager
