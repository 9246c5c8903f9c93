#pragma once
// LAN discovery over UDP broadcast. A server runs responders that answer the
// probe "UDPDiscover" with a fixed reply; a client broadcasts the probe from
// each local IPv4 address every 700 ms and keeps the servers that answered,
// keyed by their device description, for 3 s after their last reply.
//
// Sockets receive on a thread of each broadcaster or responder; a
// broadcaster's replies wait in a locked queue for DiscoveryPeerManager::Update
// on the main thread. The table, the events and Update belong to the main
// thread.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace SimpleNetCore {
class PluginThread;
}

namespace SimpleNetManager {

// A local IPv4 interface address.
struct NetworkInfo {
    std::string IPAddress;
    std::string SubnetMask;
    bool operator==(const NetworkInfo&) const = default;
};

class NetUtils {
public:
    // Every IPv4 address of every interface that is up and not loopback, in interface order.
    static std::vector<NetworkInfo> GetAllLocalNetworks();
};

// The record a responder's reply carries, as JSON of the library's mapper.
struct RemoteDeviceInfo {
    std::string appName;
    std::string appVersion;
    std::string deviceName;
    std::string deviceModel;
    int32_t platform = 0;
    std::map<std::string, std::string> otherData;

    // otherData is not compared.
    bool operator==(const RemoteDeviceInfo& o) const {
        return appName == o.appName && appVersion == o.appVersion && deviceName == o.deviceName &&
               deviceModel == o.deviceModel && platform == o.platform;
    }
    bool operator<(const RemoteDeviceInfo& o) const;
    static RemoteDeviceInfo GetLocalDeviceInfo();
};

struct RemoteTagetInfo {
    RemoteDeviceInfo info;
    std::optional<std::string> address;    // IPv4
    std::optional<std::string> addressV6;  // any other family
    int port = 0;
    float timeOut = 1.5f;

    std::string GetIPAddress() const { return address ? *address : addressV6.value_or(std::string()); }
    bool operator==(const RemoteTagetInfo& o) const { return info == o.info && port == o.port; }
    // "Name:" + appName + " Ip:" + IPv4 + "," + other + " port:" + port.
    std::string ToString() const;
};

struct UDPEndPoint {
    std::string address;
    int port = 0;
    bool isV4 = true;
};

struct UDPPackData {
    UDPEndPoint iPEndPoint;
    std::string data;
};

class UdpSocketHost;

class UDPDiscoverClient {
public:
    static constexpr const char* UDPKey = "UDPDiscover";
    static constexpr size_t MaxQueued = 10000;

    UDPDiscoverClient();
    ~UDPDiscoverClient();
    // Binds to the network's address (system-chosen port), enables broadcast,
    // targets `broadcastAddress`:port, receives, and probes every 700 ms.
    void Start(const NetworkInfo& network, int port, const std::string& broadcastAddress = "255.255.255.255");
    void Send(const std::string& content);
    bool GetMessage(UDPPackData& data);
    void Close();
    const NetworkInfo& network() const { return m_network; }

private:
    friend class UdpSocketHost;
    void Received(UDPPackData data);

    std::unique_ptr<UdpSocketHost> m_host;
    std::unique_ptr<SimpleNetCore::PluginThread> m_sendThread;
    std::string m_target;
    std::mutex m_lock;
    std::deque<UDPPackData> m_packDatas;
    std::vector<uint8_t> m_requestData;
    NetworkInfo m_network;
    int m_port = 0;
};

class UDPDiscoverServer {
public:
    UDPDiscoverServer();
    ~UDPDiscoverServer();
    // Binds to `port` on all local addresses; throws the system's error when taken.
    void Start(int port, const std::string& content);
    // The same, bound to one IPv4 address ("" for all).
    void Start(int port, const std::string& content, const std::string& bindAddress);
    void Close();
    // The bound port (useful after Start(0)).
    int LocalPort() const;

private:
    std::unique_ptr<UdpSocketHost> m_host;
    std::vector<uint8_t> m_responseData;
    int m_port = 0;
};

class UDPDiscoverServerManager {
public:
    UDPDiscoverServer& Start(int port, const std::string& content, const std::string& bindAddress = "");
    void Close();
    size_t Count() const { return m_udpDisServer.size(); }

private:
    std::vector<std::unique_ptr<UDPDiscoverServer>> m_udpDisServer;
};

class DiscoveryPeerManager {
public:
    engine::Delegate<void(const RemoteTagetInfo&)> OnServerDiscover;
    engine::Delegate<void(const RemoteTagetInfo&)> OnServerLoseFind;

    // The local interfaces are taken once, here; tests may replace them.
    DiscoveryPeerManager();
    explicit DiscoveryPeerManager(std::vector<NetworkInfo> networkInfos) : m_networkInfos(std::move(networkInfos)) {}
    ~DiscoveryPeerManager();

    void SetNetworkInfos(std::vector<NetworkInfo> infos) { m_networkInfos = std::move(infos); }
    void SetBroadcastAddress(std::string address) { m_broadcastAddress = std::move(address); }
    void Start(int port);
    void Update(float deltaTime);
    void Add(const RemoteDeviceInfo& deviceInfo, const UDPEndPoint& remoteEndPoint);
    void SetTimeOut(float timeOut) { m_timeOut = timeOut; }
    std::vector<RemoteTagetInfo> GetDiscoverPeers() const;
    void Close();
    size_t BroadcasterCount() const { return m_uDPDiscoverClients.size(); }

private:
    std::vector<std::pair<RemoteDeviceInfo, RemoteTagetInfo>> m_discoverPeerTimeoutDic;
    float m_timeOut = 3;
    std::vector<NetworkInfo> m_networkInfos;
    std::string m_broadcastAddress = "255.255.255.255";
    std::vector<std::unique_ptr<UDPDiscoverClient>> m_uDPDiscoverClients;
};

}  // namespace SimpleNetManager
