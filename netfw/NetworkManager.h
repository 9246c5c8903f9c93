#pragma once
// The static facade of the framework network: one message layer with its
// transport, an optional heartbeat object, and the hand-over queues
// drained on the application's frame tick into the input bus.
//
// Threads: transports and the heartbeat call ReceviceMeaasge,
// ConnectStatusChange, IsConnect, GetHeartBeatMessage, SendMessage and
// DisConnect from their own threads; everything else is main thread only.
// Handlers of messages and states run on the main thread, in Update, with
// no list locked.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/TypeRegistry.h"
#include "netfw/HeartBeatBase.h"
#include "netfw/INetworkInterface.h"
#include "netfw/NetInbox.h"
#include "netfw/NetWorkMessage.h"

class INetworkMessageSender;

class NetworkManager {
public:
    // Message data: a JSON object, its members in insertion order; the
    // message type is the member "MT".
    using MessageData = NetMessageData;

    template <class TLayer, class TSocket>
    static void Init(std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType = ProtocolType::Tcp) {
        Setup(std::make_shared<TLayer>(), std::make_shared<TSocket>(), std::move(msgCompress), protocolType);
    }
    template <class TLayer, class TSocket>
    static void Init(ProtocolType protocolType = ProtocolType::Tcp) {
        Init<TLayer, TSocket>(nullptr, protocolType);
    }
    template <class TLayer>
    static void Init(ProtocolType protocolType = ProtocolType::Tcp);
    // By registered class names; an unknown name leaves the facade without
    // a layer (logged).
    static void Init(const std::string& networkInterfaceName, const std::string& socketName = "SocketService");

    // spaceTime: the heartbeat interval in milliseconds.
    template <class T>
    static void InitHeartBeat(float spaceTime) {
        auto hb = std::make_shared<T>();
        hb->SetHooks({[] { return IsConnect(); }, [] { return GetHeartBeatMessage(); },
                      [](const std::string& type, const NetMessageData& data) { SendMessage(type, data); },
                      [] { DisConnect(); }});
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_heatBeat = hb;
        }
        hb->Init(spaceTime);
    }

    static void SetServer(const std::string& IP, int port);
    // Resolves the host (IPv4); a failure reaches the caller.
    static void SetDomain(const std::string& url, int port);
    static void Connect();
    static void DisConnect();
    // True when a layer exists and its transport is connected.
    static bool IsConnect();
    static void SendMessage(const std::vector<uint8_t>& bytes);
    // Not connected: logs "socket 未连接！". The layer's failures reach the caller.
    static void SendMessage(const std::string& messageType, const MessageData& data);
    // Sends `data` as a message whose type is the text of data["MT"]. Not
    // connected, or no "MT": logs an error and sends nothing. Never throws.
    static void SendMessage(const MessageData& data);
    // The facade as INetworkMessageSender (registered upward at start-up).
    static INetworkMessageSender& Sender();
    static void Dispose();

    // Entry points of the layers and the heartbeat (any thread).
    static void ReceviceMeaasge(const NetWorkMessage& message);
    static void ConnectStatusChange(NetworkState state);
    static bool GetHeartBeatMessage();
    // Frame tick (main thread).
    static void Update();
    static void Dispatch(const NetWorkMessage& message);
    static void Dispatch(NetworkState state);

    // What waits for the next frame tick (copies; any thread).
    static std::vector<NetWorkMessage> PendingMessages();
    static std::vector<NetworkState> PendingStates();
    static size_t PendingHeartBeats();

    // The layer and the heartbeat object, or null.
    static std::shared_ptr<INetworkInterface> GetNetwork();
    static std::shared_ptr<HeartBeatBase> GetHeartBeat();

private:
    static void Setup(std::shared_ptr<INetworkInterface> layer, std::shared_ptr<SocketBase> socket,
                      std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType);
    static void NetInit();
    static void NetInitLayer();
    static void OnQuit();

    static inline std::mutex s_lock;  // s_network and s_heatBeat
    static inline std::shared_ptr<INetworkInterface> s_network;
    static inline std::shared_ptr<HeartBeatBase> s_heatBeat;
    static inline NetInbox s_inbox{"NetworkManager"};
    static inline engine::HandOverQueue<NetWorkMessage> s_heartBeats{{NetInbox::c_maxPending}};
};

#include "netfw/SocketService.h"

template <class TLayer>
void NetworkManager::Init(ProtocolType protocolType) {
    Init<TLayer, SocketService>(nullptr, protocolType);
}
