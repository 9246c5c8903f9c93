/*
 * Keeps the on/off state of a named console function in step with the clients. OnInit hooks the
 * two login events and the switch message, and OnStop takes the same hooks off, so a derived class
 * that overrides either must call the base. A login sends the state and then runs the derived
 * hook; a switch message goes through IsOpenFunction and is answered with the resulting state.
 */
#include "console/remote/CustomServiceBase.h"

#include "console/remote/ConsoleMessages.h"
#include "engine/GuardedCall.h"
#include "netlib/IMessageHandler.h"
#include "netlib/Login.h"
#include "netlib/MessageDispatcher.h"
#include "netlib/NetFacades.h"

namespace RemoteConsole {

using namespace SimpleNetManager;
using SimpleNetCore::NetMessageData;

void SendToSession(const std::shared_ptr<SimpleNetCore::Session>& session, const SimpleNetCore::INetSerializable& msg) {
    if (auto* m = NetServer::NetManager(); m && session) m->Send(session, msg);
}

// The manager, its handler and the player table may each be null, and any of them missing gives an
// empty list.
std::vector<std::shared_ptr<Player>> ConsolePlayers() {
    auto* m = NetServer::NetManager();
    SimpleNetCore::IMessageHandler* h = m ? m->MsgManager() : nullptr;
    PlayerManager* players = h ? h->Players() : nullptr;
    return players ? players->GetAllPlayers() : std::vector<std::shared_ptr<Player>>{};
}

void CustomServiceBase::IsOpenFunction(bool on) {
    if (on == isOpenFunction) return;
    // Stored before the hook runs, so OnFunctionOpen and OnFunctionClose already see the new
    // state.
    isOpenFunction = on;
    if (on)
        OnFunctionOpen();
    else
        OnFunctionClose();
}

void CustomServiceBase::OnInit() {
    if (auto* login = m_serviceManager ? m_serviceManager->Get<LoginService>() : nullptr) {
        login->OnPlayerLogin.Add(this, &CustomServiceBase::OnPlayerLoginEvent);
        login->OnPlayerLoginAfter.Add(this, &CustomServiceBase::OnPlayerLoginAfterEvent);
    }
    if (auto* d = Dispatcher())
        d->RegisterMsgEvent<FunctionSwitch2Server>(
            MessageHandlerDelegate::Bind(this, &CustomServiceBase::OnMsgFunctionSwitch));
}

void CustomServiceBase::OnStop() {
    if (auto* login = m_serviceManager ? m_serviceManager->Get<LoginService>() : nullptr) {
        login->OnPlayerLogin.Remove(this, &CustomServiceBase::OnPlayerLoginEvent);
        login->OnPlayerLoginAfter.Remove(this, &CustomServiceBase::OnPlayerLoginAfterEvent);
    }
    if (auto* d = Dispatcher())
        d->UnregisterMsgEvent<FunctionSwitch2Server>(
            MessageHandlerDelegate::Bind(this, &CustomServiceBase::OnMsgFunctionSwitch));
}

void CustomServiceBase::OnPlayerLoginEvent(std::shared_ptr<Player> player) {
    if (!player) return;
    // The state goes out first, so a client knows whether the function is on before it gets what
    // OnPlayerLogin sends.
    SendSwitchState2Client(player->session());
    OnPlayerLogin(player);
}

void CustomServiceBase::OnPlayerLoginAfterEvent(std::shared_ptr<Player> player) {
    if (player) OnPlayerLoginAfter(player);
}

void CustomServiceBase::SendSwitchState2Client(const std::shared_ptr<SimpleNetCore::Session>& session) {
    FunctionSwitch2Client msg;
    msg.functionName = FunctionName();
    msg.isOpenFunction = isOpenFunction;
    SendToSession(session, msg);
}

void CustomServiceBase::OnMsgFunctionSwitch(const NetMessageData& data) {
    const auto msg = data.GetMessage<FunctionSwitch2Server>();
    // Each service of this kind registers for the same message type, so the name decides which one
    // acts.
    if (msg.functionName != FunctionName()) return;
    if (msg.isOpenFunction != isOpenFunction) IsOpenFunction(msg.isOpenFunction);
    // Sent even when nothing changed, and read after the switch, so the asking client gets the
    // state now in force.
    SendSwitchState2Client(data.session);
}

}  // namespace RemoteConsole
