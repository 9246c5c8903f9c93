#pragma once
// What an endpoint does: transport, byte order, packet plugins, compression,
// encryption, serializer, message handler and switches. Built on the main
// thread before the endpoint; read by the endpoint's threads afterwards.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netlib/ByteOrder.h"
#include "netlib/IMessageHandler.h"
#include "netlib/INetMsgSerializer.h"
#include "netlib/INetworkTransport.h"
#include "netlib/MsgCompress.h"
#include "netlib/MsgEncryption.h"
#include "netlib/NetMsgProcessPluginBase.h"

namespace SimpleNetCore {

class NetworkCommon;
class AutoReconnectPlugin;

class NetConfiguration {
public:
    explicit NetConfiguration(std::shared_ptr<INetworkTransport> transport);
    virtual ~NetConfiguration() = default;

    NetConfiguration& SetByteOrder(ByteOrder order) {
        m_byteOrder = order;
        return *this;
    }
    NetConfiguration& EnableStatistics() {
        m_useStatistics = true;
        return *this;
    }
    NetConfiguration& EnableEncryption() {
        m_isEncryption = true;
        return *this;
    }
    NetConfiguration& AddMessageHander(std::shared_ptr<IMessageHandler> handler) {
        m_messageHander = std::move(handler);
        return *this;
    }
    NetConfiguration& AddMsgSerializer(std::shared_ptr<INetMsgSerializer> serializer) {
        m_serializer = std::move(serializer);
        return *this;
    }
    NetConfiguration& DisableMultithreading() {
        m_useMultithreading = false;
        return *this;
    }
    // Throws "NetConfiguration.AddPlugin Exception" for a null plugin; a plugin
    // with a key already in use replaces the old one in both tables.
    NetConfiguration& AddPlugin(std::shared_ptr<NetMsgProcessPluginBase> plugin);
    NetMsgProcessPluginBase* GetPlugin(uint8_t key) const;
    // Case-insensitive name; empty leaves compression off; unknown throws
    // "No Compress compressTypeName：" + the lower-cased name.
    NetConfiguration& SetMsgCompress(const std::string& name);
    // Unknown throws "No Compress compressType：" + the type.
    NetConfiguration& SetMsgCompress(uint8_t type);
    MsgCompressBase* GetCompressFunction(uint8_t type) const;
    void AddAllCompressFun();

    // The transport (null after Release). Any thread.
    std::shared_ptr<INetworkTransport> Transport() const;
    // Whether Transport() is still set, without its lock (for the per-frame check).
    bool HasTransport() const { return m_hasTransport.load(std::memory_order_acquire); }
    ByteOrder byteOrder() const { return m_byteOrder; }
    bool UseStatistics() const { return m_useStatistics; }
    void SetUseStatistics(bool on) { m_useStatistics = on; }
    bool IsEncryption() const { return m_isEncryption; }
    void SetIsEncryption(bool on) { m_isEncryption = on; }
    IMessageHandler* GetMessageHander() const { return m_messageHander.get(); }
    INetMsgSerializer* GetMsgSerializer() const { return m_serializer.get(); }
    MsgEncryptionBase* GetMsgEncryption() const { return m_msgEncryption.get(); }
    void SetMsgEncryption(std::shared_ptr<MsgEncryptionBase> layer) { m_msgEncryption = std::move(layer); }
    MsgCompressBase* GetSendCompressFunction() const { return m_sendMsgCompress; }
    bool UseMultithreading() const { return m_useMultithreading; }
    const std::vector<std::shared_ptr<NetMsgProcessPluginBase>>& GetNetMsgProcessPlugins() const {
        return m_pluginList;
    }

    // Initialises plugins, compressors, encryption and serializer against the engine.
    virtual void Init(NetworkCommon* engine);
    // Releases plugins, compressors and encryption, then destroys the transport.
    void Release();

protected:
    std::shared_ptr<INetworkTransport> m_transport;
    mutable std::mutex m_transportLock;
    std::atomic<bool> m_hasTransport;
    ByteOrder m_byteOrder = ByteOrder::BIG_ENDIAN_ORDER;
    bool m_useStatistics = false;
    std::shared_ptr<IMessageHandler> m_messageHander;
    std::shared_ptr<INetMsgSerializer> m_serializer;
    std::map<uint8_t, std::shared_ptr<NetMsgProcessPluginBase>> m_plugins;
    std::vector<std::shared_ptr<NetMsgProcessPluginBase>> m_pluginList;
    std::shared_ptr<MsgEncryptionBase> m_msgEncryption = std::make_shared<MsgEncryptionRC4>(0);
    bool m_isEncryption = false;
    std::vector<std::shared_ptr<MsgCompressBase>> m_compressFun;
    MsgCompressBase* m_sendMsgCompress = nullptr;
    bool m_isAddAllCompressFun = false;
    bool m_useMultithreading = true;
};

class ClientConfiguration : public NetConfiguration {
public:
    using NetConfiguration::NetConfiguration;
    ClientConfiguration& EnablePing(bool on = true) {
        m_enablePing = on;
        return *this;
    }
    ClientConfiguration& EnableReconnect(bool on = true) {
        m_enableReconnect = on;
        return *this;
    }
    AutoReconnectPlugin* GetReconnectPlugin() const;
    void Init(NetworkCommon* engine) override;

    // Data, heartbeat, ping and reconnect plugins; big-endian.
    static std::shared_ptr<ClientConfiguration> NewDefaultConfiguration(
        std::shared_ptr<INetworkTransport> transport, std::shared_ptr<INetMsgSerializer> serializer,
        std::shared_ptr<IMessageHandler> handler);

private:
    bool m_enablePing = false;
    bool m_enableReconnect = false;
};

class ServerConfiguration : public NetConfiguration {
public:
    using NetConfiguration::NetConfiguration;
    // Data, heartbeat answer and pong plugins; big-endian.
    static std::shared_ptr<ServerConfiguration> NewDefaultConfiguration(
        std::shared_ptr<INetworkTransport> transport, std::shared_ptr<INetMsgSerializer> serializer,
        std::shared_ptr<IMessageHandler> handler);
};

}  // namespace SimpleNetCore
