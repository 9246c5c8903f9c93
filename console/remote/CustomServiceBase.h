#pragma once
// A switchable console function: its state goes to each client at login and
// answers every FunctionSwitch2Server naming it. Main thread.

#include <memory>
#include <string>

#include "netlib/NetMessageData.h"
#include "netlib/Player.h"
#include "netlib/ServiceBase.h"

namespace RemoteConsole {

class CustomServiceBase : public SimpleNetManager::ServiceBase {
public:
    bool IsOpenFunction() const { return isOpenFunction; }
    // A change stores the state and runs OnFunctionOpen or OnFunctionClose.
    void IsOpenFunction(bool on);

    void OnInit() override;
    void OnStop() override;
    virtual std::string FunctionName() const = 0;
    virtual void OnFunctionClose() = 0;
    virtual void OnFunctionOpen() = 0;
    virtual void OnPlayerLogin(const std::shared_ptr<SimpleNetManager::Player>& /*player*/) {}
    virtual void OnPlayerLoginAfter(const std::shared_ptr<SimpleNetManager::Player>& /*player*/) {}

    void OnPlayerLoginEvent(std::shared_ptr<SimpleNetManager::Player> player);
    void OnPlayerLoginAfterEvent(std::shared_ptr<SimpleNetManager::Player> player);
    void SendSwitchState2Client(const std::shared_ptr<SimpleNetCore::Session>& session);
    void OnMsgFunctionSwitch(const SimpleNetCore::NetMessageData& data);

protected:
    bool isOpenFunction = true;
};

// Sends a message to one session of the console server; nothing when no server runs.
void SendToSession(const std::shared_ptr<SimpleNetCore::Session>& session, const SimpleNetCore::INetSerializable& msg);
// Every logged-in console client; empty when no server runs.
std::vector<std::shared_ptr<SimpleNetManager::Player>> ConsolePlayers();

}  // namespace RemoteConsole
