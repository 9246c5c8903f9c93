/*
 * Finds servers on the local network and answers those who look for them. UdpSocketHost, used by
 * both sides, owns a socket and the thread that receives on it. A UDPDiscoverClient sends probes
 * from a second thread and queues the replies, while a UDPDiscoverServer answers a matching probe
 * straight from its receive thread. DiscoveryPeerManager starts one client per local address, and
 * its Update turns queued replies into table entries, ages them and raises the found and lost
 * events. Replies cross from the receive thread to Update only through the queue's lock.
 */
#include "netlib/Discovery.h"

#include <utility>

#include <boost/asio.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <thread>

#include "engine/Application.h"
#include "engine/TypeRegistry.h"
#include "netlib/NetDebug.h"
#include "netlib/PluginThread.h"
#include "netlib/ReflectJsonUtils.h"

MUSEUM_REGISTER_TYPE(SimpleNetManager::RemoteDeviceInfo, void);
MUSEUM_REGISTER_FIELDS(SimpleNetManager::RemoteDeviceInfo, appName, appVersion, deviceName, deviceModel, platform,
                       otherData);

namespace SimpleNetManager {

namespace asio = boost::asio;
using asio::ip::udp;
using SimpleNetCore::PluginThread;

// ---- Interfaces and records

std::vector<NetworkInfo> NetUtils::GetAllLocalNetworks() {
    std::vector<NetworkInfo> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char ip[INET_ADDRSTRLEN] = {}, mask[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, ip, sizeof ip);
        // Without a netmask the zeroed buffer gives an empty SubnetMask.
        if (a->ifa_netmask) inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, mask, sizeof mask);
        out.push_back({ip, mask});
    }
    freeifaddrs(list);
    return out;
}

// Orders by the same five fields that operator== compares, so records differing only in otherData
// count as equivalent under both.
bool RemoteDeviceInfo::operator<(const RemoteDeviceInfo& o) const {
    return std::tie(appName, appVersion, deviceName, deviceModel, platform) <
           std::tie(o.appName, o.appVersion, o.deviceName, o.deviceModel, o.platform);
}

RemoteDeviceInfo RemoteDeviceInfo::GetLocalDeviceInfo() {
    RemoteDeviceInfo i;
    i.appName = engine::Application::productName;
    i.appVersion = engine::Application::version;
    i.deviceName = engine::SystemInfo::deviceName;
    i.deviceModel = engine::SystemInfo::deviceModel;
    i.platform = int32_t(engine::Application::platform);
    return i;
}

std::string RemoteTagetInfo::ToString() const {
    return "Name:" + info.appName + " Ip:" + address.value_or(std::string()) + "," +
           addressV6.value_or(std::string()) + " port:" + std::to_string(port);
}

// ---- One UDP socket with its receive thread

class UdpSocketHost {
public:
    using OnDatagram = std::function<void(const udp::endpoint& from, std::string data)>;

    UdpSocketHost() : m_socket(m_ioc) {}
    ~UdpSocketHost() { Close(); }

    void Open(const udp::endpoint& bindTo, bool broadcast, OnDatagram onDatagram) {
        m_socket.open(bindTo.protocol());
        if (broadcast) m_socket.set_option(asio::socket_base::broadcast(true));
        m_socket.bind(bindTo);
        m_onDatagram = std::move(onDatagram);
        Receive();
        // Started last, so the callback and the first receive are in place before the thread runs.
        // If open or bind throws, there is no thread to clean up.
        m_thread = std::thread([this] { m_ioc.run(); });
    }

    void SendTo(const std::vector<uint8_t>& bytes, const udp::endpoint& to) {
        boost::system::error_code ec;
        std::lock_guard lock(m_sendLock);
        if (m_socket.is_open()) m_socket.send_to(asio::buffer(bytes), to, 0, ec);
    }

    // Must not be called from the datagram callback: that runs on m_thread, and a thread cannot
    // join itself.
    void Close() {
        m_work.reset();
        boost::system::error_code ec;
        asio::post(m_ioc, [this] {
            boost::system::error_code e;
            m_socket.close(e);
        });
        m_ioc.stop();
        if (m_thread.joinable()) m_thread.join();
        // After the join no receive handler can run. The lock keeps this close from landing in the
        // middle of a SendTo on another thread.
        std::lock_guard lock(m_sendLock);
        m_socket.close(ec);
    }

    int LocalPort() {
        boost::system::error_code ec;
        auto ep = m_socket.local_endpoint(ec);
        return ec ? 0 : ep.port();
    }

private:
    void Receive() {
        // One receive is pending at a time, because m_buffer and m_from are reused for each
        // datagram. The handler copies the bytes into a string before it arms the next one.
        m_socket.async_receive_from(asio::buffer(m_buffer), m_from,
                                    [this](const boost::system::error_code& ec, size_t n) {
                                        // An abort or a closed socket ends the receive chain. Any
                                        // other error skips the callback but keeps receiving.
                                        if (ec == asio::error::operation_aborted || !m_socket.is_open()) return;
                                        if (!ec && m_onDatagram)
                                            m_onDatagram(m_from, std::string(m_buffer.data(), n));
                                        Receive();
                                    });
    }

    // Declared before the work guard and the socket, which are built on it and must be destroyed
    // first.
    asio::io_context m_ioc;
    // Keeps run() from returning for lack of work until Close resets it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work{asio::make_work_guard(m_ioc)};
    udp::socket m_socket;
    std::mutex m_sendLock;
    udp::endpoint m_from;
    std::array<char, 65536> m_buffer{};
    OnDatagram m_onDatagram;
    std::thread m_thread;
};

namespace {
UDPEndPoint ToEndPoint(const udp::endpoint& e) {
    UDPEndPoint out;
    auto a = e.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    out.address = a.to_string();
    out.port = e.port();
    out.isV4 = a.is_v4();
    return out;
}
}  // namespace

// ---- Broadcaster

UDPDiscoverClient::UDPDiscoverClient() = default;
UDPDiscoverClient::~UDPDiscoverClient() { Close(); }

void UDPDiscoverClient::Start(const NetworkInfo& network, int port, const std::string& broadcastAddress) {
    m_network = network;
    m_port = port;
    m_host = std::make_unique<UdpSocketHost>();
    udp::endpoint local(asio::ip::make_address_v4(network.IPAddress), 0);
    m_host->Open(local, true, [this](const udp::endpoint& from, std::string data) {
        Received({ToEndPoint(from), std::move(data)});
    });
    // Parsing here makes a malformed broadcast address throw from Start, before the probe thread
    // exists. Send parses the stored text again, but returns silently on an error.
    m_target = asio::ip::make_address_v4(broadcastAddress).to_string();
    m_sendThread = std::make_unique<SimpleNetCore::PluginThread>();
    m_sendThread->Start([this] { Send(UDPKey); }, std::chrono::milliseconds(700));
}

void UDPDiscoverClient::Send(const std::string& content) {
    if (!m_host) return;
    std::vector<uint8_t> bytes(content.begin(), content.end());
    boost::system::error_code ec;
    udp::endpoint target(asio::ip::make_address_v4(m_target, ec), uint16_t(m_port));
    if (ec) return;
    m_host->SendTo(bytes, target);
    std::lock_guard lock(m_lock);
    m_requestData = std::move(bytes);
}

void UDPDiscoverClient::Received(UDPPackData data) {
    std::lock_guard lock(m_lock);
    m_packDatas.push_back(std::move(data));
    // Bounds the queue when nobody drains it: the 10001st waiting reply empties it entirely, that
    // reply included.
    if (m_packDatas.size() > MaxQueued) m_packDatas.clear();
}

bool UDPDiscoverClient::GetMessage(UDPPackData& data) {
    std::lock_guard lock(m_lock);
    if (m_packDatas.empty()) {
        data = UDPPackData{};
        return false;
    }
    data = std::move(m_packDatas.front());
    m_packDatas.pop_front();
    return true;
}

void UDPDiscoverClient::Close() {
    if (!m_sendThread && !m_host) return;
    SimpleNetCore::NetDebug::Log("UDPDiscoverClient.Close");
    // The probe thread is stopped before the host goes, since its tick calls Send, which uses
    // m_host.
    if (m_sendThread) m_sendThread->Stop();
    m_sendThread.reset();
    if (m_host) m_host->Close();
    m_host.reset();
}

// ---- Responder

UDPDiscoverServer::UDPDiscoverServer() = default;
UDPDiscoverServer::~UDPDiscoverServer() { Close(); }

void UDPDiscoverServer::Start(int port, const std::string& content) { Start(port, content, ""); }

void UDPDiscoverServer::Start(int port, const std::string& content, const std::string& bindAddress) {
    // Filled before Open, because a probe can be answered as soon as the receive thread starts.
    m_responseData.assign(content.begin(), content.end());
    m_port = port;
    auto host = std::make_unique<UdpSocketHost>();
    // The callback uses this pointer because m_host is assigned only after Open returns. The
    // address stays the same when ownership moves. If Open throws, the new host is destroyed and
    // m_host is left as it was.
    UdpSocketHost* raw = host.get();
    host->Open(udp::endpoint(bindAddress.empty() ? asio::ip::address(asio::ip::address_v4::any())
                                                   : asio::ip::make_address(bindAddress),
                             uint16_t(port)),
               true, [this, raw](const udp::endpoint& from, std::string data) {
        // The whole datagram must equal the key; anything else gets no answer.
        if (data == UDPDiscoverClient::UDPKey) raw->SendTo(m_responseData, from);
    });
    m_host = std::move(host);
}

void UDPDiscoverServer::Close() {
    if (m_host) m_host->Close();
    m_host.reset();
}

int UDPDiscoverServer::LocalPort() const { return m_host ? m_host->LocalPort() : 0; }

UDPDiscoverServer& UDPDiscoverServerManager::Start(int port, const std::string& content,
                                                   const std::string& bindAddress) {
    auto s = std::make_unique<UDPDiscoverServer>();
    s->Start(port, content, bindAddress);
    // Stored only once Start has succeeded. The returned reference survives growth of the vector,
    // as each server has its own allocation, but not Close.
    m_udpDisServer.push_back(std::move(s));
    return *m_udpDisServer.back();
}

void UDPDiscoverServerManager::Close() {
    for (auto& s : m_udpDisServer) s->Close();
    m_udpDisServer.clear();
}

// ---- Client table

DiscoveryPeerManager::DiscoveryPeerManager() : m_networkInfos(NetUtils::GetAllLocalNetworks()) {}
DiscoveryPeerManager::~DiscoveryPeerManager() { Close(); }

void DiscoveryPeerManager::Start(int port) {
    for (const auto& n : m_networkInfos) {
        auto c = std::make_unique<UDPDiscoverClient>();
        try {
            c->Start(n, port, m_broadcastAddress);
        } catch (const std::exception& e) {
            // An address that cannot be opened is logged and skipped, so the other interfaces
            // still get their broadcasters.
            SimpleNetCore::NetDebug::LogError("UDPDiscoverClient.Start " + n.IPAddress + ": " + e.what());
            continue;
        }
        m_uDPDiscoverClients.push_back(std::move(c));
    }
}

void DiscoveryPeerManager::Update(float deltaTime) {
    for (auto& c : m_uDPDiscoverClients) {
        UDPPackData d;
        // Takes at most one reply per broadcaster per call, so a backlog of 5 needs 5 updates.
        // Replies are handled before ageing, which lets one that arrives in time renew an entry
        // about to expire.
        if (!c->GetMessage(d)) continue;
        auto info = ReflectJsonUtils::FromJson<RemoteDeviceInfo>(d.data);
        if (!info) continue;
        Add(*info, d.iPEndPoint);
    }
    std::vector<RemoteTagetInfo> lost;
    for (auto it = m_discoverPeerTimeoutDic.begin(); it != m_discoverPeerTimeoutDic.end();) {
        // Tested before the subtraction, so an entry outlives zero by one call. With 3 s left and
        // a deltaTime of 1, three calls bring it to 0 and the fourth removes it.
        if (it->second.timeOut <= 0) {
            lost.push_back(it->second);
            it = m_discoverPeerTimeoutDic.erase(it);
        } else {
            it->second.timeOut -= deltaTime;
            ++it;
        }
    }
    // Raised after the loop, from copies, so a handler that changes the table cannot invalidate
    // the iterator above.
    for (const auto& l : lost) OnServerLoseFind.Invoke(l);
}

void DiscoveryPeerManager::Add(const RemoteDeviceInfo& deviceInfo, const UDPEndPoint& from) {
    for (auto& [info, target] : m_discoverPeerTimeoutDic) {
        // Entries match by description, not address, so one server heard through two interfaces
        // stays a single entry. A match renews the time and raises no event, and the otherData of
        // the first reply is kept.
        if (!(info == deviceInfo)) continue;
        target.timeOut = m_timeOut;
        // Only the address of the sender's family is replaced, so an entry can come to hold both
        // kinds. The port is that of the latest reply.
        if (from.isV4) target.address = from.address;
        else target.addressV6 = from.address;
        target.port = from.port;
        return;
    }
    RemoteTagetInfo t;
    t.info = deviceInfo;
    if (from.isV4) t.address = from.address;
    else t.addressV6 = from.address;
    t.port = from.port;
    t.timeOut = m_timeOut;
    m_discoverPeerTimeoutDic.emplace_back(deviceInfo, t);
    OnServerDiscover.Invoke(t);
}

std::vector<RemoteTagetInfo> DiscoveryPeerManager::GetDiscoverPeers() const {
    std::vector<RemoteTagetInfo> out;
    for (const auto& [i, t] : m_discoverPeerTimeoutDic) out.push_back(t);
    return out;
}

// Leaves the table alone and raises no lost events. Later Update calls still age the remaining
// entries.
void DiscoveryPeerManager::Close() {
    for (auto& c : m_uDPDiscoverClients) c->Close();
    m_uDPDiscoverClients.clear();
}

}  // namespace SimpleNetManager
