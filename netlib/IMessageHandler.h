#pragma once
// What the endpoint engine hands connection events and decoded messages to,
// on the main thread inside Update.

#include <memory>
#include <string>

#include "netlib/INetSerializable.h"
#include "netlib/NetTypes.h"

namespace SimpleNetManager {
class PlayerManager;
}

namespace SimpleNetCore {

class Session;

class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;
    virtual void OnConnectedEvent(const std::shared_ptr<Session>& session) = 0;
    virtual void OnDisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) = 0;
    virtual void DispatchMessage(const std::shared_ptr<Session>& session, const std::string& msgType,
                                 std::shared_ptr<INetSerializable> msgData) = 0;
    // The endpoint's player table, when the handler keeps one.
    virtual SimpleNetManager::PlayerManager* Players() { return nullptr; }
};

}  // namespace SimpleNetCore
