#include "netfw/NetworkManager.h"

#include <exception>
#include <string>

#include "app/ApplicationManager.h"
#include "app/INetworkMessageSender.h"
#include "engine/Log.h"
#include "netfw/KCPService.h"
#include "netfw/NetAddress.h"
#include "netfw/SocketService.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputNetworkEvents.h"

// Transports are created by class name.
MUSEUM_REGISTER_TYPE(SocketBase, void);
MUSEUM_REGISTER_TYPE(SocketService, SocketBase);
MUSEUM_REGISTER_TYPE(KCPService, SocketBase);
MUSEUM_REGISTER_TYPE(INetworkInterface, void);

namespace {
// Messages waiting for a frame; beyond it a stalled frame loop drops them.
constexpr size_t kMaxPending = 65536;

std::string ErrorText(std::exception_ptr e) { return engine::ExceptionFullText(e); }
}  // namespace

void NetworkManager::Setup(std::shared_ptr<INetworkInterface> layer, std::shared_ptr<SocketBase> socket,
                           std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType) {
    layer->m_socketService = std::move(socket);
    layer->msgCompress = std::move(msgCompress);
    engine::Debug::Log(std::string("protocolType ") + ProtocolTypeName(protocolType));
    layer->m_socketService->m_protocolType = protocolType;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_network = std::move(layer);
    }
    NetInit();
}

void NetworkManager::Init(const std::string& networkInterfaceName, const std::string& socketName) {
    auto layer = engine::TypeRegistry::CreateAs<INetworkInterface>(networkInterfaceName);
    auto socket = engine::TypeRegistry::CreateAs<SocketBase>(socketName);
    if (!layer || !socket) {
        engine::Debug::LogError("NetworkManager Init: no class " + (layer ? socketName : networkInterfaceName));
        return;
    }
    layer->m_socketService = std::move(socket);
    layer->m_socketService->m_protocolType = ProtocolType::Tcp;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_network = std::move(layer);
    }
    NetInit();
}

void NetworkManager::NetInit() {
    try {
        NetInitLayer();
    } catch (...) {
        // A layer whose Init failed is not kept; the failure reaches the caller.
        std::shared_ptr<INetworkInterface> failed;
        {
            std::lock_guard<std::mutex> lock(s_lock);
            failed = std::move(s_network);
            s_network.reset();
        }
        if (failed) failed->Dispose();
        throw;
    }
}

void NetworkManager::NetInitLayer() {
    auto layer = GetNetwork();
    InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::LoadDispatcher<InputNetworkMessageEvent>();
    std::weak_ptr<INetworkInterface> weak = layer;
    layer->m_socketService->m_byteCallBack = [weak](const std::vector<uint8_t>& data, int& offset, int length) {
        if (auto l = weak.lock()) l->SpiltMessage(data, offset, length);
    };
    layer->m_socketService->m_connectStatusCallback = &NetworkManager::ConnectStatusChange;
    layer->m_socketService->Init();
    layer->Init();
    layer->m_messageCallBack = &NetworkManager::ReceviceMeaasge;
    ApplicationManager::s_OnApplicationUpdate.Remove(&NetworkManager::Update);
    ApplicationManager::s_OnApplicationUpdate.Add(&NetworkManager::Update);
    ApplicationManager::s_OnApplicationQuit.Remove(&NetworkManager::OnQuit);
    ApplicationManager::s_OnApplicationQuit.Add(&NetworkManager::OnQuit);
}

void NetworkManager::OnQuit() {
    DisConnect();
    Dispose();
}

std::shared_ptr<INetworkInterface> NetworkManager::GetNetwork() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_network;
}

std::shared_ptr<HeartBeatBase> NetworkManager::GetHeartBeat() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_heatBeat;
}

void NetworkManager::SetServer(const std::string& IP, int port) {
    engine::Debug::Log("Set IP=>" + IP + ":" + std::to_string(port));
    auto layer = GetNetwork();
    if (!layer) return;
    if (IsIPv4Literal(IP)) layer->SetIPAddress(IP, port);
    else SetDomain(IP, port);
}

void NetworkManager::SetDomain(const std::string& url, int port) {
    auto layer = GetNetwork();
    if (!layer) return;
    auto addresses = netaddress::ResolveIPv4(url);
    engine::Debug::Log("解析域名：" + addresses.front());
    layer->SetIPAddress(addresses.front(), port);
}

void NetworkManager::Connect() {
    if (auto layer = GetNetwork()) layer->Connect();
}

void NetworkManager::DisConnect() {
    auto layer = GetNetwork();
    if (!layer) return;
    engine::Debug::Log("断开连接");
    layer->Close();
}

bool NetworkManager::IsConnect() {
    auto layer = GetNetwork();
    return layer && layer->m_socketService && layer->m_socketService->isConnect;
}

void NetworkManager::SendMessage(const std::vector<uint8_t>& bytes) {
    auto layer = GetNetwork();
    if (layer && layer->m_socketService) layer->m_socketService->Send(bytes);
}

void NetworkManager::SendMessage(const std::string& messageType, const MessageData& data) {
    auto layer = GetNetwork();
    if (!layer || !IsConnect()) {
        engine::Debug::LogError("socket 未连接！");
        return;
    }
    layer->SendMessage(messageType, data);
}

void NetworkManager::SendMessage(const MessageData& data) {
    try {
        auto layer = GetNetwork();
        if (!layer || !IsConnect()) {
            engine::Debug::LogError("socket 未连接！");
            return;
        }
        if (!data.is_object() || !data.contains("MT")) {
            engine::Debug::LogError("NetworkManager SendMessage Error ：消息没有加 MT 字段！");
            return;
        }
        const auto& mt = data["MT"];
        layer->SendMessage(mt.is_string() ? mt.get<std::string>() : mt.dump(), data);
    } catch (...) {
        engine::Debug::LogError("SendMessage Error " + ErrorText(std::current_exception()));
    }
}

namespace {

class FacadeSender : public INetworkMessageSender {
public:
    void SendMessage(const nlohmann::ordered_json& data) override { NetworkManager::SendMessage(data); }
};

}  // namespace

INetworkMessageSender& NetworkManager::Sender() {
    static FacadeSender s_sender;
    return s_sender;
}

void NetworkManager::Dispose() {
    std::shared_ptr<INetworkInterface> layer;
    std::shared_ptr<HeartBeatBase> hb;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        layer = std::move(s_network);
        hb = std::move(s_heatBeat);
        s_network.reset();
        s_heatBeat.reset();
    }
    if (hb) hb->Dispose();
    if (layer) layer->Dispose();
    InputManager::UnLoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::UnLoadDispatcher<InputNetworkMessageEvent>();
    ApplicationManager::s_OnApplicationUpdate.Remove(&NetworkManager::Update);
    {
        std::lock_guard<std::mutex> lock(s_messageLock);
        s_messageList.clear();
    }
    {
        std::lock_guard<std::mutex> lock(s_heartBeatLock);
        s_messageListHeartBeat.clear();
    }
    {
        std::lock_guard<std::mutex> lock(s_statusLock);
        s_statusList.clear();
    }
}

void NetworkManager::ReceviceMeaasge(const NetWorkMessage& message) {
    if (message.m_MessageType.empty()) {
        engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
        return;
    }
    auto hb = GetHeartBeat();
    if (hb && hb->IsHeartBeatMessage(message)) {
        std::lock_guard<std::mutex> lock(s_heartBeatLock);
        if (s_messageListHeartBeat.size() < kMaxPending) s_messageListHeartBeat.push_back(message);
        return;
    }
    std::lock_guard<std::mutex> lock(s_messageLock);
    if (s_messageList.size() >= kMaxPending) {
        engine::Debug::LogWarning("NetworkManager: too many waiting messages, dropped " + message.m_MessageType);
        return;
    }
    s_messageList.push_back(message);
}

void NetworkManager::ConnectStatusChange(NetworkState state) {
    std::lock_guard<std::mutex> lock(s_statusLock);
    if (s_statusList.size() < kMaxPending) s_statusList.push_back(state);
}

bool NetworkManager::GetHeartBeatMessage() {
    std::lock_guard<std::mutex> lock(s_heartBeatLock);
    if (s_messageListHeartBeat.empty()) return false;
    s_messageListHeartBeat.erase(s_messageListHeartBeat.begin());
    return true;
}

void NetworkManager::Update() {
    // Each list is taken out under its lock and dispatched unlocked, so a
    // handler may send, disconnect or cause new states.
    std::vector<NetWorkMessage> messages;
    {
        std::lock_guard<std::mutex> lock(s_messageLock);
        messages.swap(s_messageList);
    }
    for (const auto& m : messages) Dispatch(m);
    std::vector<NetworkState> states;
    {
        std::lock_guard<std::mutex> lock(s_statusLock);
        states.swap(s_statusList);
    }
    for (auto s : states) Dispatch(s);
    if (auto layer = GetNetwork()) layer->Update();
}

void NetworkManager::Dispatch(const NetWorkMessage& message) {
    try {
        InputNetworkEventProxy::DispatchMessageEvent(message.m_MessageType, nlohmann::json(message.m_data));
    } catch (...) {
        // The content stays out of the log: its size only.
        std::string data = message.m_data.is_null() ? std::string() : std::to_string(message.m_data.dump().size()) + " bytes";
        engine::Debug::LogError("Message Error: MessageType is ->" + message.m_MessageType + "<- MessageContent is ->" +
                                data + "<-\n" + ErrorText(std::current_exception()));
    }
}

void NetworkManager::Dispatch(NetworkState state) { InputNetworkEventProxy::DispatchStatusEvent(state); }

std::vector<NetWorkMessage> NetworkManager::PendingMessages() {
    std::lock_guard<std::mutex> lock(s_messageLock);
    return s_messageList;
}

std::vector<NetworkState> NetworkManager::PendingStates() {
    std::lock_guard<std::mutex> lock(s_statusLock);
    return s_statusList;
}

size_t NetworkManager::PendingHeartBeats() {
    std::lock_guard<std::mutex> lock(s_heartBeatLock);
    return s_messageListHeartBeat.size();
}
