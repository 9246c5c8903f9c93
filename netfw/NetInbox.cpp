/*
 * Takes in messages and connection states from any thread and hands them, on the main thread, to
 * InputNetworkEventProxy, refusing untyped messages and guarding the dispatch of each message.
 */
#include "netfw/NetInbox.h"

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "ui/InputNetworkEventProxy.h"

void NetInbox::PushMessage(const NetWorkMessage& message) {
    if (message.m_MessageType.empty()) {
        engine::Debug::LogError("ReceviceMeaasge m_MessageType is null !");
        return;
    }
    if (m_messages.Push(message) != engine::HandOverPush::Queued) {
        engine::Debug::LogWarning(m_owner + ": too many waiting messages, dropped " + message.m_MessageType);
    }
}

void NetInbox::PushState(NetworkState state) { m_states.Push(state); }

void NetInbox::Drain() {
    for (const auto& m : m_messages.TakeAll()) Dispatch(m);
    // States are taken only after the message loop, so a state caused by a message handler still
    // goes out in this Drain, while a message pushed by a handler waits for the next one.
    for (auto s : m_states.TakeAll()) Dispatch(s);
}

void NetInbox::Clear() {
    m_messages.Clear();
    m_states.Clear();
}

void NetInbox::Dispatch(const NetWorkMessage& message) {
    // The conversion to nlohmann::json sorts object members by key, so handlers don't see the
    // insertion order.
    engine::GuardedCall([&] { InputNetworkEventProxy::DispatchMessageEvent(message.m_MessageType, nlohmann::json(message.m_data)); },
                        [&] {
                            // The content stays out of the log: its size only.
                            std::string data = message.m_data.is_null() ? std::string()
                                                                         : std::to_string(message.m_data.dump().size()) + " bytes";
                            return "Message Error: MessageType is ->" + message.m_MessageType + "<- MessageContent is ->" +
                                   data + "<-\n";
                        });
}

void NetInbox::Dispatch(NetworkState state) { InputNetworkEventProxy::DispatchStatusEvent(state); }
