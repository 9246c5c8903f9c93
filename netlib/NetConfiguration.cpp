/*
 * Assembles the parts of an endpoint and drives their start and shutdown. Setters fill the plugin,
 * compressor and serializer slots, Init then hands the engine or the settings to each part, and
 * Release empties the plugin and compressor tables and destroys the transport last. Plugins are
 * held twice, in a map for lookup by key and in a list that fixes the order of Init and Release.
 * The default factories register the plugin sets for client and server.
 */
#include "netlib/NetConfiguration.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "netlib/AutoReconnectPlugin.h"
#include "netlib/HeartBeatPlugins.h"
#include "netlib/PingPlugins.h"

namespace SimpleNetCore {

NetConfiguration::NetConfiguration(std::shared_ptr<INetworkTransport> transport)
    : m_transport(std::move(transport)), m_hasTransport(m_transport != nullptr) {}

// Keeps the map and the list in step, with one plugin per key. A replacement joins the end of the
// list, so it is initialised and released after the plugins already there.
NetConfiguration& NetConfiguration::AddPlugin(std::shared_ptr<NetMsgProcessPluginBase> plugin) {
    if (!plugin) throw std::invalid_argument("NetConfiguration.AddPlugin Exception");
    uint8_t key = plugin->GetNetProperty();
    auto it = m_plugins.find(key);
    if (it != m_plugins.end()) {
        // The copy keeps the old plugin alive and comparable while it is removed from both tables.
        auto old = it->second;
        m_pluginList.erase(std::remove(m_pluginList.begin(), m_pluginList.end(), old), m_pluginList.end());
        m_plugins.erase(it);
    }
    m_plugins[key] = plugin;
    m_pluginList.push_back(std::move(plugin));
    return *this;
}

NetMsgProcessPluginBase* NetConfiguration::GetPlugin(uint8_t key) const {
    auto it = m_plugins.find(key);
    return it == m_plugins.end() ? nullptr : it->second.get();
}

// The flag makes repeated calls harmless: both SetMsgCompress overloads and Init call this, yet
// gzip is added once.
void NetConfiguration::AddAllCompressFun() {
    if (m_isAddAllCompressFun) return;
    m_isAddAllCompressFun = true;
    m_compressFun.push_back(std::make_shared<MsgCompressGzip>());
}

// Both names are lower-cased before comparing, so "GZip" selects the gzip compressor. An empty
// name returns early and leaves the current choice untouched.
NetConfiguration& NetConfiguration::SetMsgCompress(const std::string& name) {
    AddAllCompressFun();
    if (name.empty()) return *this;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& c : m_compressFun) {
        std::string n = c->CompressTypeName();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (n == lower) {
            // A non-owning pointer into m_compressFun; Release clears it together with the list.
            m_sendMsgCompress = c.get();
            return *this;
        }
    }
    throw std::invalid_argument("No Compress compressTypeName：" + lower);
}

NetConfiguration& NetConfiguration::SetMsgCompress(uint8_t type) {
    AddAllCompressFun();
    if (MsgCompressBase* c = GetCompressFunction(type)) {
        m_sendMsgCompress = c;
        return *this;
    }
    throw std::invalid_argument("No Compress compressType：" + std::to_string(type));
}

// Returns null for an unknown type, which the numeric SetMsgCompress turns into an exception. Type
// 0 finds gzip once the table is filled.
MsgCompressBase* NetConfiguration::GetCompressFunction(uint8_t type) const {
    for (const auto& c : m_compressFun)
        if (c->CompressType() == type) return c.get();
    return nullptr;
}

// Returns a shared pointer copied under the lock, so the caller's transport object stays alive
// even if Release runs meanwhile.
std::shared_ptr<INetworkTransport> NetConfiguration::Transport() const {
    std::lock_guard lock(m_transportLock);
    return m_transport;
}

// The compressor table is filled here too, in case SetMsgCompress was never called. Encryption
// receives the byte order at this point, so SetByteOrder has to come before Init.
void NetConfiguration::Init(NetworkCommon* engine) {
    for (const auto& p : m_pluginList) p->Init(engine);
    AddAllCompressFun();
    for (const auto& c : m_compressFun) c->Init();
    if (m_msgEncryption) m_msgEncryption->Init(m_byteOrder);
    if (m_serializer) m_serializer->Init(*this);
}

void NetConfiguration::Release() {
    for (const auto& p : m_pluginList) p->Release();
    m_pluginList.clear();
    m_plugins.clear();
    for (const auto& c : m_compressFun) c->Release();
    m_compressFun.clear();
    m_sendMsgCompress = nullptr;
    if (m_msgEncryption) m_msgEncryption->Release();
    m_msgEncryption.reset();
    std::shared_ptr<INetworkTransport> t;
    {
        // The pointer is moved out under the lock but destroyed outside it, so code reached from
        // Destroy can call Transport() without deadlocking on this non-recursive mutex. A second
        // Release finds null and skips Destroy.
        std::lock_guard lock(m_transportLock);
        t = std::move(m_transport);
        m_hasTransport = false;
    }
    if (t) t->Destroy();
}

// Null when key 99 is free or holds a plugin of another type.
AutoReconnectPlugin* ClientConfiguration::GetReconnectPlugin() const {
    return dynamic_cast<AutoReconnectPlugin*>(GetPlugin(99));
}

// The switches are applied before the base Init, so each plugin already has its flag when its own
// Init runs. Key 4 is the value of NetProperty::Pong.
void ClientConfiguration::Init(NetworkCommon* engine) {
    if (auto* ping = dynamic_cast<NetPingPlugin*>(GetPlugin(4))) ping->SetEnableFlag(m_enablePing);
    if (auto* reconnect = GetReconnectPlugin()) {
        reconnect->SetEnableFlag(m_enableReconnect);
        if (!m_enableReconnect) reconnect->ForceStopReconnect();
    }
    NetConfiguration::Init(engine);
}

// Ping and reconnect are registered here, but both switches start false, so Init disables them
// unless EnablePing or EnableReconnect was called first.
std::shared_ptr<ClientConfiguration> ClientConfiguration::NewDefaultConfiguration(
    std::shared_ptr<INetworkTransport> transport, std::shared_ptr<INetMsgSerializer> serializer,
    std::shared_ptr<IMessageHandler> handler) {
    auto c = std::make_shared<ClientConfiguration>(std::move(transport));
    c->AddPlugin(std::make_shared<DataTypeMsgProcessPlugin>());
    c->AddPlugin(std::make_shared<NetHeartBeatPingPlugin>());
    c->AddPlugin(std::make_shared<NetPingPlugin>());
    c->AddPlugin(std::make_shared<AutoReconnectPlugin>(true, 3500));
    c->AddMsgSerializer(std::move(serializer));
    c->AddMessageHander(std::move(handler));
    c->SetByteOrder(ByteOrder::BIG_ENDIAN_ORDER);
    return c;
}

// Registers the answering counterparts of the client's heartbeat and ping plugins, and no
// reconnect plugin.
std::shared_ptr<ServerConfiguration> ServerConfiguration::NewDefaultConfiguration(
    std::shared_ptr<INetworkTransport> transport, std::shared_ptr<INetMsgSerializer> serializer,
    std::shared_ptr<IMessageHandler> handler) {
    auto c = std::make_shared<ServerConfiguration>(std::move(transport));
    c->AddPlugin(std::make_shared<DataTypeMsgProcessPlugin>());
    c->AddPlugin(std::make_shared<NetHeartBeatPongPlugin>());
    c->AddPlugin(std::make_shared<NetPongPlugin>());
    c->AddMsgSerializer(std::move(serializer));
    c->AddMessageHander(std::move(handler));
    c->SetByteOrder(ByteOrder::BIG_ENDIAN_ORDER);
    return c;
}

}  // namespace SimpleNetCore
