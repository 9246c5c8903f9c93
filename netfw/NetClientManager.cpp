/*
 * Joins a network layer, its socket and a table of plugins into one client. Setup wires the
 * callbacks: received bytes go from the socket to the layer's SpiltMessage, while whole messages
 * and state changes come back here and are passed to the plugins. Init has to run before
 * connecting or sending has any effect, since the calls do nothing without a layer.
 */
#include "netfw/NetClientManager.h"

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/NetAddress.h"
#include "netfw/SendGuard.h"

MUSEUM_REGISTER_TYPE(NetPluginBase, void);

std::string PluginClassName(const NetPluginBase& plugin) {
    if (const auto* t = engine::TypeRegistry::Find(std::type_index(typeid(plugin)))) return t->name;
    return typeid(plugin).name();
}

// The lock is held only for the copy, so a hook can call AddPlugin or GetPlugin without deadlock.
// The copied pointers keep the plugins alive during the walk.
NetClientManager::PluginTable NetClientManager::Plugins() const {
    std::lock_guard<std::mutex> lock(m_pluginLock);
    return m_plugins;
}

NetClientManager::~NetClientManager() {
    // Plugins' threads and subscriptions end before the client goes.
    if (!m_disposed) Dispose();
}

template <class F>
void NetClientManager::ForEachPlugin(const char* hook, F&& f) {
    auto plugins = Plugins();  // a plugin may add another while we walk
    for (const auto& entry : plugins) {
        engine::GuardedCall([&] { f(*entry.second); }, [&] { return PluginClassName(*entry.second) + hook; });
    }
}

void NetClientManager::Setup(std::shared_ptr<INetworkInterface> layer, std::shared_ptr<SocketBase> socket,
                             std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType) {
    layer->m_socketService = std::move(socket);
    layer->msgCompress = std::move(msgCompress);
    engine::Debug::Log(std::string("protocolType ") + ProtocolTypeName(protocolType));
    layer->m_socketService->m_protocolType = protocolType;
    s_network = std::move(layer);
    INetworkInterface* l = s_network.get();
    // Captures a raw pointer, since a shared one would make the layer, its socket and this
    // callback keep each other alive.
    s_network->m_socketService->m_byteCallBack = [l](const std::vector<uint8_t>& data, int& offset, int length) {
        l->SpiltMessage(data, offset, length);
    };
    s_network->m_socketService->m_connectStatusCallback = [this](NetworkState s) { ConnectStatusChange(s); };
    // The socket's callbacks are set before its Init, so a state reported from there already
    // reaches the plugins.
    s_network->m_socketService->Init();
    s_network->Init();
    s_network->m_messageCallBack = [this](const NetWorkMessage& m) { ReceviceMeaasge(m); };
    for (auto& entry : Plugins()) entry.second->SetNetwork(this);
}

void NetClientManager::SetServer(const std::string& IP, int port) {
    engine::Debug::Log("Set IP=>" + IP + ":" + std::to_string(port));
    if (!s_network) return;
    if (IsIPv4Literal(IP)) s_network->SetIPAddress(IP, port);
    else SetDomain(IP, port);
}

void NetClientManager::SetDomain(const std::string& url, int port) {
    if (!s_network) return;
    // Blocks the caller while the name is looked up. A failure throws, so front() below always has
    // an address.
    auto addresses = netaddress::ResolveIPv4(url);
    engine::Debug::Log("解析域名：" + addresses.front());
    s_network->SetIPAddress(addresses.front(), port);
}

void NetClientManager::Connect() {
    if (s_network) s_network->Connect();
}

void NetClientManager::DisConnect() {
    if (!s_network) return;
    engine::Debug::Log("断开连接");
    s_network->Close();
}

bool NetClientManager::IsConnect() const {
    return s_network && s_network->m_socketService && s_network->m_socketService->isConnect;
}

NetEndPoint NetClientManager::RemoteIPEndPort() const { return s_network ? s_network->GetIPAddress() : NetEndPoint{}; }

// Raw bytes go straight to the socket, with no connection test here and no OnSendMsg, unlike the
// overload that takes a message type.
void NetClientManager::SendMessage(const std::vector<uint8_t>& bytes) {
    if (s_network && s_network->m_socketService) s_network->m_socketService->Send(bytes);
}

void NetClientManager::SendMessage(const std::string& messageType, const NetMessageData& data) {
    if (!sendguard::Connected(IsConnect())) return;
    ForEachPlugin(".OnSendMsg \n", [&](NetPluginBase& p) { p.OnSendMsg(messageType, data); });
    s_network->SendMessage(messageType, data);
}

void NetClientManager::SendMessage(const NetMessageData& data) { sendguard::SendByType(s_network.get(), IsConnect(), data); }

void NetClientManager::Update(float) {
    // The layer goes first, so messages and state changes it raises in this tick reach the plugins
    // before their own Update.
    if (s_network) s_network->Update();
    ForEachPlugin(".Update \n", [](NetPluginBase& p) { p.Update(); });
}

void NetClientManager::Dispose() {
    // Set first so that the destructor does not run the disposal a second time.
    m_disposed = true;
    // Plugins end while s_network still exists, so their OnDispose can still use the client.
    ForEachPlugin(".OnDispose \n", [](NetPluginBase& p) { p.OnDispose(); });
    if (s_network) {
        s_network->Dispose();
        s_network.reset();
    }
}

// Walks the table itself because the logged text also names the state, which ForEachPlugin's fixed
// hook text cannot carry.
void NetClientManager::ConnectStatusChange(NetworkState state) {
    auto plugins = Plugins();
    for (const auto& entry : plugins) {
        engine::GuardedCall([&] { entry.second->OnConnectStateChange(state); },
                            [&] { return PluginClassName(*entry.second) + "=>" + engine::TypeRegistry::EnumName(state) + " \n"; });
    }
}

void NetClientManager::ReceviceMeaasge(const NetWorkMessage& message) {
    if (message.m_MessageType.empty()) {
        engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
        return;
    }
    ForEachPlugin(".OnReceiveMsg \n", [&](NetPluginBase& p) { p.OnReceiveMsg(message); });
}
