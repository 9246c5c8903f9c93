/*
 * Assembles the client and server stacks and drives them through static state. On the client, Init
 * must come before Start, and Update then pumps the network manager, the controllers and discovery
 * in that order. The server does its assembly in Start itself. Stop destroys the network manager
 * on either side, while controllers, services, server limits and the discovery target stay for the
 * next run.
 */
#include "netlib/NetFacades.h"

#include <stdexcept>

#include "netlib/MessageDispatcher.h"
#include "netlib/NetCustomSerializer.h"
#include "netlib/NetDebug.h"
#include "netlib/TcpFrameTransport.h"

namespace SimpleNetManager {

using namespace SimpleNetCore;

// Built on first use from the target held at that moment; without a stored network list the
// default constructor chooses the interfaces.
DiscoveryPeerManager& NetClient::DiscoveryServerManager() {
    if (!s_discovery) {
        s_discovery = s_discoveryNetworks ? std::make_unique<DiscoveryPeerManager>(*s_discoveryNetworks)
                                          : std::make_unique<DiscoveryPeerManager>();
        s_discovery->SetBroadcastAddress(s_broadcastAddress);
    }
    return *s_discovery;
}

void NetClient::SetDiscoveryTarget(std::vector<NetworkInfo> networks, std::string broadcastAddress) {
    s_discoveryNetworks = std::move(networks);
    s_broadcastAddress = std::move(broadcastAddress);
    // Drops the current manager, as the target is read only when one is built. References obtained
    // earlier dangle, and the replacement is not started until Init runs.
    s_discovery.reset();
}

ClientControllerManager& NetClient::ControllerManager() {
    if (!s_controllers) s_controllers = std::make_unique<ClientControllerManager>();
    return *s_controllers;
}

void NetClient::Init(int port) {
    s_port = port;
    // Replaces any sinks set earlier; custom ones have to be installed after Init.
    NetDebug::UseEngineLog();
    auto transport = std::make_shared<TcpFrameTransport>(false);
    auto serializer = std::make_shared<NetCustomSerializer>();
    auto dispatcher = std::make_shared<MessageDispatcher>(false);
    auto cfg = ClientConfiguration::NewDefaultConfiguration(transport, serializer, dispatcher);
    cfg->EnablePing();
    cfg->SetMsgCompress("gzip");
    cfg->SetIsEncryption(true);
    cfg->EnableReconnect();
    cfg->SetUseStatistics(true);
    // Must exist before the controllers get its raw pointer below; the facade remains the owner.
    s_netManager = std::make_unique<NetworkClientManager>(cfg);
    s_netManager->Start();
    ControllerManager().Init(s_netManager.get());
    DiscoveryServerManager().Start(port);
    // Raised last, so listeners find the manager, controllers and discovery in place.
    OnInit.Invoke();
}

void NetClient::Start(const std::string& address) {
    if (!s_netManager) throw std::logic_error("no SetNetworkServerManager!");
    // Controllers start only if Connect returns true; after false, Start may be called again.
    if (s_netManager->Connect(address, s_port)) ControllerManager().StartAll();
}

void NetClient::Update(float deltaTime) {
    if (!s_netManager) return;
    s_netManager->Update(deltaTime);
    ControllerManager().Update(deltaTime);
    DiscoveryServerManager().Update(deltaTime);
}

// Works without a prior Init: the accessor then builds a discovery manager just to close it, and
// the null checks skip the rest.
void NetClient::Stop() {
    DiscoveryServerManager().Close();
    if (s_netManager) s_netManager->Stop();
    if (s_controllers) s_controllers->StopAll();
    // Released so that a later Init builds a fresh stack.
    s_netManager.reset();
    s_discovery.reset();
}

// Null before Init, or when the handler or its player manager is absent.
std::shared_ptr<Player> NetClient::GetPlayer() {
    if (!s_netManager) return nullptr;
    IMessageHandler* h = s_netManager->MsgManager();
    PlayerManager* players = h ? h->Players() : nullptr;
    return players ? players->GetPlayer(s_netManager->GetSession()) : nullptr;
}

ServiceManager& NetServer::GetServiceManager() {
    if (!s_services) s_services = std::make_unique<ServiceManager>();
    return *s_services;
}

UDPDiscoverServerManager& NetServer::DiscoverServer() {
    if (!s_discover) s_discover = std::make_unique<UDPDiscoverServerManager>();
    return *s_discover;
}

bool NetServer::Start(int port) { return Start(port, ""); }

bool NetServer::Start(int port, const std::string& bindAddress) {
    auto transport = std::make_shared<TcpFrameTransport>(true);
    transport->SetBindAddress(bindAddress);
    // Limits are handed over here only, so a later SetLimits waits for the next Start.
    transport->SetLimits(s_limits);
    auto serializer = std::make_shared<NetCustomSerializer>();
    auto dispatcher = std::make_shared<MessageDispatcher>(true);
    auto cfg = ServerConfiguration::NewDefaultConfiguration(transport, serializer, dispatcher);
    cfg->SetMsgCompress("gzip");
    cfg->EnableEncryption();
    NetDebug::UseEngineLog();
    s_netManager = std::make_unique<NetworkServerManager>(cfg);
    GetServiceManager().Init(s_netManager.get());
    // Services are initialised and started before the port opens, so they are ready for the first
    // peer.
    GetServiceManager().StartAll();
    // After false the manager remains set, and NetManager() returns it until Stop or another
    // Start.
    return s_netManager->Start(port);
}

void NetServer::Update(float deltaTime) {
    if (!s_netManager) return;
    s_netManager->Update(deltaTime);
    GetServiceManager().Update(deltaTime);
}

void NetServer::Stop() {
    // Services stop while the network manager they were given still exists.
    if (s_services) s_services->StopAll();
    if (s_netManager) s_netManager->Stop();
    DiscoverServer().Close();
    s_netManager.reset();
}

}  // namespace SimpleNetManager
