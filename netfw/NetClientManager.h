#pragma once
// An instance client whose behaviour comes from plugins: each state change,
// received message, typed send, update and disposal is handed to every
// plugin in insertion order; a plugin that throws is logged and the others
// still run. Plugins are added on the main thread; the transport threads
// then only read the table.

#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "netfw/INetworkInterface.h"
#include "netfw/NetPluginBase.h"
#include "netfw/SocketService.h"

class NetClientManager {
public:
    NetClientManager() = default;
    ~NetClientManager();
    NetClientManager(const NetClientManager&) = delete;
    NetClientManager& operator=(const NetClientManager&) = delete;

    std::shared_ptr<INetworkInterface> s_network;

    template <class TLayer, class TSocket = SocketService>
    void Init(ProtocolType protocolType = ProtocolType::Tcp, std::shared_ptr<MsgCompressBase> msgCompress = nullptr) {
        Setup(std::make_shared<TLayer>(), std::make_shared<TSocket>(), std::move(msgCompress), protocolType);
    }

    // The plugin of class T; a new one (owner set, Init run) when absent.
    template <class T>
    std::shared_ptr<T> AddPlugin(const std::vector<std::any>& paramArray = {}) {
        if (auto p = GetPlugin<T>()) return p;
        auto p = std::make_shared<T>();
        p->SetNetwork(this);
        p->Init(paramArray);
        std::lock_guard<std::mutex> lock(m_pluginLock);
        m_plugins.emplace_back(std::type_index(typeid(T)), p);
        return p;
    }
    template <class T>
    std::shared_ptr<T> GetPlugin() const {
        std::lock_guard<std::mutex> lock(m_pluginLock);
        for (const auto& [type, p] : m_plugins)
            if (type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(p);
        return nullptr;
    }

    void SetServer(const std::string& IP, int port);
    void SetDomain(const std::string& url, int port);
    void Connect();
    void DisConnect();
    bool IsConnect() const;
    // The server end point; invalid without layer.
    NetEndPoint RemoteIPEndPort() const;
    void SendMessage(const std::vector<uint8_t>& bytes);
    void SendMessage(const std::string& messageType, const NetMessageData& data);
    void SendMessage(const NetMessageData& data);
    void Update(float deltaTime);
    // Every plugin's OnDispose, then the layer's Dispose (also at destruction).
    void Dispose();

    void ConnectStatusChange(NetworkState state);
    void ReceviceMeaasge(const NetWorkMessage& message);

private:
    void Setup(std::shared_ptr<INetworkInterface> layer, std::shared_ptr<SocketBase> socket,
               std::shared_ptr<MsgCompressBase> msgCompress, ProtocolType protocolType);
    template <class F>
    void ForEachPlugin(const char* hook, F&& f);

    using PluginTable = std::vector<std::pair<std::type_index, std::shared_ptr<NetPluginBase>>>;
    PluginTable Plugins() const;

    // Transport threads walk a copy taken under the lock.
    mutable std::mutex m_pluginLock;
    PluginTable m_plugins;
    bool m_disposed = false;
};

// The registered class name of a plugin (the compiler's name otherwise).
std::string PluginClassName(const NetPluginBase& plugin);
