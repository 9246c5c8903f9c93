/*
 * Carries byte messages over one ENet host, in the server or the client role. Start creates the
 * host, Connect begins an outgoing link, and Receive pumps ENet through Poll, which turns its
 * events into queue entries handed out one per call. Callers know a peer by a numeric id kept in
 * the peer's data pointer, and m_connectPeers maps it back for Send and Disconnect. Poll and
 * PeerOf expect m_lock to be held already.
 */
#include "netlib/ReliableUdpTransport.h"

#include <enet/enet.h>

#include <zlib.h>

#include "netlib/NetDebug.h"

namespace SimpleNetCore {

namespace {

constexpr size_t kMaxPeers = 64;

// The connect key travels as the package's 32-bit connect data.
enet_uint32 KeyCode(const std::string& key) {
    // Only the checksum goes out, so both ends must hold the same key bytes for the server's
    // comparison to match.
    return enet_uint32(crc32(0, reinterpret_cast<const Bytef*>(key.data()), uInt(key.size())));
}

struct EnetLibrary {
    EnetLibrary() : ok(enet_initialize() == 0) {}
    ~EnetLibrary() {
        if (ok) enet_deinitialize();
    }
    bool ok;
};

bool InitLibrary() {
    static EnetLibrary s_library;
    return s_library.ok;
}

// A null data pointer reads as 0, which is never given out because the id counter is incremented
// before use.
int64_t IdOf(ENetPeer* peer) { return int64_t(reinterpret_cast<intptr_t>(peer->data)); }

}  // namespace

// Calling InitLibrary here completes the static library object before this transport, so a
// transport with static lifetime is destroyed before ENet shuts down.
ReliableUdpTransport::ReliableUdpTransport(bool isServer) : INetworkTransport(isServer) { InitLibrary(); }

ReliableUdpTransport::~ReliableUdpTransport() { Destroy(); }

bool ReliableUdpTransport::Start(int port) {
    std::lock_guard lock(m_lock);
    if (m_netManager || !InitLibrary()) return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = enet_uint16(port);
    ENetHost* host = enet_host_create(&address, kMaxPeers, 1, 0, 0);
    if (!host) return false;
    m_netManager = host;
    m_port = host->address.port;
    NetDebug::Log("NetManager start!");
    return true;
}

// True means only that an attempt has begun; its outcome arrives later as an event from Receive.
// Start must come first, since it makes the host.
bool ReliableUdpTransport::Connect(const std::string& address, int port) {
    std::lock_guard lock(m_lock);
    auto* host = static_cast<ENetHost*>(m_netManager);
    if (!host) return false;
    ENetAddress to{};
    if (enet_address_set_host(&to, address == "localhost" ? "127.0.0.1" : address.c_str()) != 0) {
        NetDebug::LogError("ReliableUdpTransport: unknown host " + address);
        return false;
    }
    to.port = enet_uint16(port);
    ENetPeer* peer = enet_host_connect(host, &to, 1, KeyCode(m_connectKey));
    if (!peer) return false;
    int64_t id = ++m_nextId;
    peer->data = reinterpret_cast<void*>(intptr_t(id));
    enet_host_flush(host);
    return true;
}

void* ReliableUdpTransport::PeerOf(int64_t id) const {
    auto it = m_connectPeers.find(id);
    return it == m_connectPeers.end() ? nullptr : it->second;
}

void ReliableUdpTransport::Poll() {
    auto* host = static_cast<ENetHost*>(m_netManager);
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (IsServer()) {
                    if (ev.data != KeyCode(m_connectKey)) {
                        // This call raises no local event, so a refused peer gets no id and never
                        // reaches the queue.
                        enet_peer_disconnect_now(ev.peer, 0);
                        break;
                    }
                    ev.peer->data = reinterpret_cast<void*>(intptr_t(++m_nextId));
                }
                int64_t id = IdOf(ev.peer);
                m_connectPeers[id] = ev.peer;
                TransportEventData e;
                e.type = ENetworkEvent::ConnectEvent;
                e.connectionId = id;
                m_qEventQueue.push_back(std::move(e));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                TransportEventData e;
                e.type = ENetworkEvent::DataEvent;
                e.connectionId = IdOf(ev.peer);
                e.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                enet_packet_destroy(ev.packet);
                if (m_connectPeers.count(e.connectionId)) m_qEventQueue.push_back(std::move(e));
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                int64_t id = IdOf(ev.peer);
                bool known = m_connectPeers.erase(id) != 0;
                bool local = m_localDisconnects.erase(id) != 0;
                char ip[64] = {};
                enet_address_get_host_ip(&ev.peer->address, ip, sizeof ip);
                NetDebug::Log(std::string("OnPeerDisconnected:") + ip + ":" + std::to_string(ev.peer->address.port));
                ev.peer->data = nullptr;
                // An unknown id is passed over on a server, but on a client a non-zero one marks
                // an attempt that never connected, which the caller still has to hear about.
                if (!known && !(!IsServer() && id != 0)) break;
                TransportEventData e;
                e.type = ENetworkEvent::DisconnectEvent;
                e.connectionId = id;
                // The tests run in order. A local Disconnect wins first; a remote Disconnect sends
                // 1, so ev.data is non-zero here; with 0, a known peer counts as timed out and an
                // unknown one as failed to connect.
                EDisconnectReason reason = local ? EDisconnectReason::DisconnectPeerCalled
                                           : ev.data != 0 ? EDisconnectReason::RemoteConnectionClose
                                           : known        ? EDisconnectReason::Timeout
                                                          : EDisconnectReason::ConnectionFailed;
                e.disconnectInfo = EDisconnectInfo(reason, 0);
                m_qEventQueue.push_back(std::move(e));
                break;
            }
            default: break;
        }
    }
}

bool ReliableUdpTransport::Receive(TransportEventData& eventData) {
    eventData = TransportEventData{};
    std::lock_guard lock(m_lock);
    if (!m_netManager) return false;
    Poll();
    if (m_qEventQueue.empty()) return false;
    eventData = std::move(m_qEventQueue.front());
    m_qEventQueue.pop_front();
    return true;
}

bool ReliableUdpTransport::Send(int64_t connectionId, std::span<const uint8_t> data) {
    std::lock_guard lock(m_lock);
    auto* peer = static_cast<ENetPeer*>(PeerOf(connectionId));
    if (!peer) return false;
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    // ENet takes over the packet only when the send succeeds, so a failure must free it here.
    if (enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(static_cast<ENetHost*>(m_netManager));
    return true;
}

bool ReliableUdpTransport::Disconnect(int64_t connectionId, EDisconnectReason) {
    std::lock_guard lock(m_lock);
    auto* peer = static_cast<ENetPeer*>(PeerOf(connectionId));
    if (!peer) return false;
    // The peer stays in m_connectPeers until Poll sees the disconnect event; the id noted here
    // makes it report DisconnectPeerCalled.
    m_localDisconnects.insert(connectionId);
    enet_peer_disconnect(peer, 1);
    enet_host_flush(static_cast<ENetHost*>(m_netManager));
    return true;
}

void ReliableUdpTransport::Destroy() {
    std::lock_guard lock(m_lock);
    // The peer pointers belong to the host, so the map is emptied under the same lock that
    // destroys it. m_nextId runs on, so a restarted transport does not reuse ids.
    m_connectPeers.clear();
    m_localDisconnects.clear();
    m_qEventQueue.clear();
    if (m_netManager) enet_host_destroy(static_cast<ENetHost*>(m_netManager));
    m_netManager = nullptr;
}

}  // namespace SimpleNetCore
