/*
 * Keeps handler chains in two maps, one for types allowed before login and one for the rest, and
 * invokes the chain that matches an incoming name. Registering and unregistering must agree on
 * noLogin, or the chain is sought in the wrong map.
 */
#include "netlib/MessageDispatcher.h"

#include "netlib/NetDebug.h"

namespace SimpleNetManager {

void MessageDispatcher::Register(const std::string& key, bool noLogin, const MessageHandlerDelegate& handler) {
    auto& map = noLogin ? m_noLoginMessageHandlers : m_messageHandlers;
    map[key].Add(handler);
}

void MessageDispatcher::Unregister(const std::string& key, bool noLogin, const MessageHandlerDelegate& handler) {
    auto& map = noLogin ? m_noLoginMessageHandlers : m_messageHandlers;
    auto it = map.find(key);
    if (it == map.end()) {
        SimpleNetCore::NetDebug::LogError("No RegisterMessage:" + key);
        return;
    }
    // The entry stays even when its chain becomes empty, which is why DispatchMessage tests
    // IsEmpty.
    it->second.Remove(handler);
}

void MessageDispatcher::DispatchMessage(const std::shared_ptr<SimpleNetCore::Session>& session,
                                        const std::string& msgType,
                                        std::shared_ptr<SimpleNetCore::INetSerializable> msgData) {
    const MessageHandlerDelegate* chain = nullptr;
    auto it = m_messageHandlers.find(msgType);
    if (it != m_messageHandlers.end()) {
        if (m_isServer && !m_players.IsLogin(session)) {
            SimpleNetCore::NetDebug::LogError("No Login cant use msg:" + msgType);
            return;
        }
        chain = &it->second;
    } else {
        auto nl = m_noLoginMessageHandlers.find(msgType);
        if (nl == m_noLoginMessageHandlers.end()) return;
        chain = &nl->second;
    }
    if (chain->IsEmpty()) return;
    SimpleNetCore::NetMessageData data{msgType, session, std::move(msgData)};
    // The chain is copied so that a handler may register or unregister during the call without
    // altering the one being run.
    MessageHandlerDelegate snapshot = *chain;
    snapshot.Invoke(data);
}

}  // namespace SimpleNetManager
