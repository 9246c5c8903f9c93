#pragma once
// Routes decoded messages to the callbacks registered for their simple type
// name; a server refuses messages (other than INoLoginMsg ones) from sessions
// without a player. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Delegate.h"
#include "engine/TypeRegistry.h"
#include "netlib/IMessageHandler.h"
#include "netlib/NetMessageData.h"
#include "netlib/Player.h"

namespace SimpleNetManager {

// Marks a message that may arrive before its session has logged in.
class INoLoginMsg {
public:
    virtual ~INoLoginMsg() = default;
};

using MessageHandlerDelegate = engine::Delegate<void(const SimpleNetCore::NetMessageData&)>;

class MessageDispatcher : public SimpleNetCore::IMessageHandler {
public:
    explicit MessageDispatcher(bool isServer) : m_isServer(isServer) {}

    template <class T>
    void RegisterMsgEvent(const MessageHandlerDelegate& handler) {
        Register(SimpleName<T>(), std::is_base_of_v<INoLoginMsg, T>, handler);
    }
    template <class T>
    void UnregisterMsgEvent(const MessageHandlerDelegate& handler) {
        Unregister(SimpleName<T>(), std::is_base_of_v<INoLoginMsg, T>, handler);
    }

    void OnConnectedEvent(const std::shared_ptr<SimpleNetCore::Session>&) override {}
    void OnDisconnectedEvent(const std::shared_ptr<SimpleNetCore::Session>&, const SimpleNetCore::EDisconnectInfo&) override {}
    void DispatchMessage(const std::shared_ptr<SimpleNetCore::Session>& session, const std::string& msgType,
                         std::shared_ptr<SimpleNetCore::INetSerializable> msgData) override;
    PlayerManager* Players() override { return &m_players; }
    bool IsServer() const { return m_isServer; }

    // The key of a message type: its registered simple name.
    template <class T>
    static std::string SimpleName() {
        if (const engine::TypeInfo* t = engine::TypeRegistry::Of<T>()) return t->name;
        std::string n = typeid(T).name();
        return n;
    }

private:
    void Register(const std::string& key, bool noLogin, const MessageHandlerDelegate& handler);
    void Unregister(const std::string& key, bool noLogin, const MessageHandlerDelegate& handler);

    bool m_isServer;
    std::map<std::string, MessageHandlerDelegate> m_messageHandlers;
    std::map<std::string, MessageHandlerDelegate> m_noLoginMessageHandlers;
    PlayerManager m_players;
};

}  // namespace SimpleNetManager
