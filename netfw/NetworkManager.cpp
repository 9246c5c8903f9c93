/*
 * Joins one message layer, its transport and an optional heartbeat object behind static calls.
 * Init wires the transport's bytes into the layer and the layer's messages and states into queues,
 * which Update drains on the frame tick. Heartbeat messages branch off into a queue of their own,
 * polled by the heartbeat object. The layer and the heartbeat are shared between threads, so each
 * call works on its own shared_ptr copy taken under s_lock. Dispose detaches both, then empties
 * the queues.
 */
#include "netfw/NetworkManager.h"

#include "engine/ScopeGuard.h"

#include <exception>
#include <string>

#include "app/ApplicationManager.h"
#include "app/INetworkMessageSender.h"
#include "engine/Log.h"
#include "netfw/KCPService.h"
#include "netfw/NetAddress.h"
#include "netfw/SendGuard.h"
#include "netfw/SocketService.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputNetworkEvents.h"

// Transports are created by class name.
MUSEUM_REGISTER_TYPE(SocketBase, void);
MUSEUM_REGISTER_TYPE(SocketService, SocketBase);
MUSEUM_REGISTER_TYPE(KCPService, SocketBase);
MUSEUM_REGISTER_TYPE(INetworkInterface, void);

void NetworkManager::Setup(std::shared_ptr<INetworkInterface> layer, std::shared_ptr<SocketBase> socket,
                           std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType) {
    layer->m_socketService = std::move(socket);
    layer->msgCompress = std::move(msgCompress);
    engine::Debug::Log(std::string("protocolType ") + ProtocolTypeName(protocolType));
    layer->m_socketService->m_protocolType = protocolType;
    {
        // The layer is published only once its transport and compressor are in place, so another
        // thread that gets it from GetNetwork finds a transport in it.
        std::lock_guard<std::mutex> lock(s_lock);
        s_network = std::move(layer);
    }
    NetInit();
}

void NetworkManager::Init(const std::string& networkInterfaceName, const std::string& socketName) {
    auto layer = engine::TypeRegistry::CreateAs<INetworkInterface>(networkInterfaceName);
    auto socket = engine::TypeRegistry::CreateAs<SocketBase>(socketName);
    if (!layer || !socket) {
        // Names the class that is missing; when both are, only the layer's name is logged.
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
    // A layer whose Init failed is not kept; the failure reaches the caller.
    engine::ScopeGuard dropOnFailure([] {
        std::shared_ptr<INetworkInterface> failed;
        {
            std::lock_guard<std::mutex> lock(s_lock);
            failed = std::move(s_network);
            s_network.reset();
        }
        // Disposed after the lock is released: s_lock isn't recursive, so a Dispose that came back
        // to GetNetwork or IsConnect on this thread would block on it.
        if (failed) failed->Dispose();
    });
    NetInitLayer();
    // Reached only when NetInitLayer returned normally; an exception leaves the guard armed, and
    // it removes and disposes the layer.
    dropOnFailure.Dismiss();
}

void NetworkManager::NetInitLayer() {
    auto layer = GetNetwork();
    InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::LoadDispatcher<InputNetworkMessageEvent>();
    // The layer owns the transport, which owns this callback. A shared_ptr captured here would
    // close that circle and keep both alive for good; with the weak one, bytes arriving after the
    // layer is gone are ignored.
    std::weak_ptr<INetworkInterface> weak = layer;
    layer->m_socketService->m_byteCallBack = [weak](const std::vector<uint8_t>& data, int& offset, int length) {
        if (auto l = weak.lock()) l->SpiltMessage(data, offset, length);
    };
    layer->m_socketService->m_connectStatusCallback = &NetworkManager::ConnectStatusChange;
    layer->m_socketService->Init();
    layer->Init();
    layer->m_messageCallBack = &NetworkManager::ReceviceMeaasge;
    // Removing before adding keeps a single subscription when Init runs again, so one frame
    // doesn't call Update twice.
    ApplicationManager::s_OnApplicationUpdate.Remove(&NetworkManager::Update);
    ApplicationManager::s_OnApplicationUpdate.Add(&NetworkManager::Update);
    ApplicationManager::s_OnApplicationQuit.Remove(&NetworkManager::OnQuit);
    ApplicationManager::s_OnApplicationQuit.Add(&NetworkManager::OnQuit);
}

void NetworkManager::OnQuit() {
    // Has to come before Dispose, which takes the layer out of s_network; DisConnect would then
    // find none to close.
    DisConnect();
    Dispose();
}

std::shared_ptr<INetworkInterface> NetworkManager::GetNetwork() {
    // The caller gets a counted copy, so the layer stays alive through its call even if Dispose
    // runs on another thread meanwhile.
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
    // An IPv4 literal goes straight to the layer; other text is treated as a host name and
    // resolved first.
    if (IsIPv4Literal(IP)) layer->SetIPAddress(IP, port);
    else SetDomain(IP, port);
}

void NetworkManager::SetDomain(const std::string& url, int port) {
    auto layer = GetNetwork();
    if (!layer) return;
    auto addresses = netaddress::ResolveIPv4(url);
    engine::Debug::Log("解析域名：" + addresses.front());
    // Only the first resolved address is used; the others aren't tried if connecting to it fails.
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
    // A null layer also fails this condition, which is what allows the plain dereference below.
    if (!sendguard::Connected(layer && IsConnect())) return;
    layer->SendMessage(messageType, data);
}

void NetworkManager::SendMessage(const MessageData& data) {
    auto layer = GetNetwork();
    // SendByType gets a raw pointer, valid because the local shared_ptr holds the layer until the
    // call returns.
    sendguard::SendByType(layer.get(), IsConnect(), data);
}

namespace {

class FacadeSender : public INetworkMessageSender {
public:
    void SendMessage(const nlohmann::ordered_json& data) override { NetworkManager::SendMessage(data); }
};

}  // namespace

INetworkMessageSender& NetworkManager::Sender() {
    // A function-local static lives until the program ends, so the pointer that NetfwSetup
    // registers stays valid across Init and Dispose.
    static FacadeSender s_sender;
    return s_sender;
}

void NetworkManager::Dispose() {
    std::shared_ptr<INetworkInterface> layer;
    std::shared_ptr<HeartBeatBase> hb;
    {
        // Both objects are detached under the lock and disposed outside it. From here on, the
        // heartbeat's hooks see IsConnect return false and send nothing, instead of waiting on a
        // lock held during the teardown.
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
    // Cleared after the teardown, so a state queued by closing the layer is discarded too and
    // never reaches the handlers.
    s_inbox.Clear();
    s_heartBeats.Clear();
}

void NetworkManager::ReceviceMeaasge(const NetWorkMessage& message) {
    auto hb = GetHeartBeat();
    // Heartbeats are held back from the handlers only while a heartbeat object exists; without one
    // they go to the inbox as ordinary messages. An untyped message skips the test and is refused
    // by PushMessage.
    if (hb && !message.m_MessageType.empty() && hb->IsHeartBeatMessage(message)) {
        s_heartBeats.Push(message);
        return;
    }
    s_inbox.PushMessage(message);
}

void NetworkManager::ConnectStatusChange(NetworkState state) { s_inbox.PushState(state); }

bool NetworkManager::GetHeartBeatMessage() {
    NetWorkMessage taken;
    return s_heartBeats.Poll(taken);
}

void NetworkManager::Update() {
    s_inbox.Drain();
    // The layer is fetched after the drain, so if a handler has disposed the facade, its update is
    // skipped. Messages the layer queues in this update wait for the next frame.
    if (auto layer = GetNetwork()) layer->Update();
}

void NetworkManager::Dispatch(const NetWorkMessage& message) { NetInbox::Dispatch(message); }

void NetworkManager::Dispatch(NetworkState state) { NetInbox::Dispatch(state); }

std::vector<NetWorkMessage> NetworkManager::PendingMessages() { return s_inbox.PendingMessages(); }

std::vector<NetworkState> NetworkManager::PendingStates() { return s_inbox.PendingStates(); }

size_t NetworkManager::PendingHeartBeats() { return s_heartBeats.Count(); }
