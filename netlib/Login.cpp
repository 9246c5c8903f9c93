/*
 * Runs login and logout on both endpoints over dispatched messages. The client sends a key and a
 * wrapped password; the server unwraps, checks and replies, then adds the player to its table, and
 * the client mirrors an accepted login in its own table. Logout starts from a client request or a
 * lost connection; the server confirms the removal with Logout2Client, upon which the client drops
 * its player.
 */
#include "netlib/Login.h"

#include <exception>

#include "engine/Application.h"
#include "netlib/NetDebug.h"
#include "netlib/Session.h"

MUSEUM_REGISTER_TYPE(SimpleNetManager::LoginController, SimpleNetManager::ClientControllerBase);
MUSEUM_REGISTER_TYPE(SimpleNetManager::LoginService, SimpleNetManager::ServiceBase);

namespace SimpleNetManager {

using SimpleNetCore::NetDebug;
using SimpleNetCore::NetMessageData;

// ---- Client

PlayerManager* LoginController::Players() const { return m_msgManager ? m_msgManager->Players() : nullptr; }

void LoginController::OnInit() {
    if (MessageDispatcher* d = Dispatcher()) {
        d->RegisterMsgEvent<Login2Client>(MessageHandlerDelegate::Bind(this, &LoginController::OnLogin2Client));
        d->RegisterMsgEvent<Logout2Client>(MessageHandlerDelegate::Bind(this, &LoginController::OnLogout2Client));
    }
    if (m_netManager) m_netManager->OnNetConnectStateChange.Add(this, &LoginController::OnConnectState);
}

// Each Bind makes a new delegate, so removal depends on it comparing equal to the one added in
// OnInit.
void LoginController::OnStop() {
    if (MessageDispatcher* d = Dispatcher()) {
        d->UnregisterMsgEvent<Login2Client>(MessageHandlerDelegate::Bind(this, &LoginController::OnLogin2Client));
        d->UnregisterMsgEvent<Logout2Client>(MessageHandlerDelegate::Bind(this, &LoginController::OnLogout2Client));
    }
    if (m_netManager) m_netManager->OnNetConnectStateChange.Remove(this, &LoginController::OnConnectState);
}

// Key and password are recorded before sending, so ReLogin can repeat the attempt even if this one
// fails. True in the log means that Send returned true, not that the login succeeded; the verdict
// arrives in OnLogin2Client.
void LoginController::LoginByAccount(const std::string& key, const std::string& password) {
    m_key = key;
    m_password = password;
    Login2Server msg;
    msg.loginType = LoginType::Account;
    msg.key = key;
    msg.password = PasswordWrap::Wrap(password);
    bool res = m_netManager && m_netManager->Send(msg);
    NetDebug::Log(std::string("Send Res:") + (res ? "True" : "False"));
}

void LoginController::ReLogin() {
    if (!m_key) {
        NetDebug::LogError("No record key password to login!");
        return;
    }
    LoginByAccount(*m_key, m_password);
}

// m_isLogin stays set until the server's Logout2Client or a disconnect arrives.
void LoginController::Logout() {
    if (!m_isLogin || !m_netManager) return;
    m_netManager->Send(Logout2Server());
}

// Onlogin fires for refusals too. On acceptance the table is updated first, so callbacks run with
// the player already in place.
void LoginController::OnLogin2Client(const NetMessageData& data) {
    Login2Client msg = data.GetMessage<Login2Client>();
    if (msg.code == LoginAccepted) {
        m_isLogin = true;
        // A missing or empty id becomes 001 in msg itself, so the local player and the Onlogin
        // callbacks see the same id.
        if (!msg.playerID || msg.playerID->empty()) msg.playerID = "001";
        if (PlayerManager* players = Players(); players && m_netManager && m_netManager->GetSession()) {
            auto player = std::make_shared<Player>(m_netManager->GetSession());
            player->playerID = *msg.playerID;
            player->AddData(msg.appData ? msg.appData : std::make_shared<AppData>());
            // A repeated acceptance adds no second player when the session or the id is already in
            // the table.
            if (!players->IsLogin(player->session()) && !players->IsLogin(player->playerID)) players->AddPlayer(player);
        }
    }
    Onlogin.Invoke(msg);
    NetDebug::Log("登录返回:" + std::to_string(msg.code));
}

void LoginController::OnLogout2Client(const NetMessageData& data) {
    NetDebug::Log("客户端接收登出");
    if (m_isLogin) {
        // Callbacks run before the removal, while the player is still in the table.
        OnLogout.Invoke(data.GetMessage<Logout2Client>());
        RemoveLocalPlayer();
    }
}

// A lost connection removes the player without raising OnLogout.
void LoginController::OnConnectState(SimpleNetCore::NetConnectState state, SimpleNetCore::EDisconnectInfo) {
    if (state == SimpleNetCore::NetConnectState::DisConnected) RemoveLocalPlayer();
}

void LoginController::RemoveLocalPlayer() {
    if (!m_netManager || !m_netManager->GetSession()) return;
    if (PlayerManager* players = Players())
        if (auto p = players->GetPlayer(m_netManager->GetSession())) players->RemovePlayer(p);
    m_isLogin = false;
}

// ---- Server

PlayerManager* LoginService::Players() const { return m_msgManager ? m_msgManager->Players() : nullptr; }

void LoginService::OnStart() {
    if (MessageDispatcher* d = Dispatcher()) {
        d->RegisterMsgEvent<Login2Server>(MessageHandlerDelegate::Bind(this, &LoginService::OnLogin2Server));
        d->RegisterMsgEvent<Logout2Server>(MessageHandlerDelegate::Bind(this, &LoginService::OnLogout2Server));
    }
    if (m_netManager) m_netManager->OnPeerDisconnected.Add(this, &LoginService::OnPeerDisconnected);
}

void LoginService::OnStop() {
    if (MessageDispatcher* d = Dispatcher()) {
        d->UnregisterMsgEvent<Login2Server>(MessageHandlerDelegate::Bind(this, &LoginService::OnLogin2Server));
        d->UnregisterMsgEvent<Logout2Server>(MessageHandlerDelegate::Bind(this, &LoginService::OnLogout2Server));
    }
    if (m_netManager) m_netManager->OnPeerDisconnected.Remove(this, &LoginService::OnPeerDisconnected);
}

// The first failing check decides the code: unwrap (104), session already logged in (100), no
// checker (101), the checker's own code, then no player or an id in use (103). For example, a
// checker that returns 0 with the id of a player already in the table yields 103, and nothing is
// added.
void LoginService::OnLogin2Server(const NetMessageData& data) {
    NetDebug::Log("接受到登陆消息!");
    Login2Server msg = data.GetMessage<Login2Server>();
    const auto& session = data.session;
    PlayerManager* players = Players();
    uint32_t code = LoginAccepted;
    std::shared_ptr<Player> player;
    bool unwrapped = true;
    // An empty password is not unwrapped and reaches the checker as it is.
    if (!msg.password.empty()) {
        try {
            msg.password = PasswordWrap::Unwrap(msg.password);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("password Decrypt error:\n") + e.what());
            code = LoginUnwrapFailed;
            unwrapped = false;
        }
    }
    if (unwrapped) {
        if (players && players->IsLogin(session)) {
            code = LoginAlreadyLoggedIn;
        } else if (!m_playerLoginHandler) {
            code = LoginNoChecker;
        } else {
            code = m_playerLoginHandler->LoginLogic(msg, session, player);
            if (code == LoginAccepted && (!player || (players && players->IsLogin(player->playerID))))
                code = LoginIdInUse;
        }
    }
    Login2Client reply;
    reply.code = code;
    // player is non-null here, because an acceptance without one was turned into LoginIdInUse
    // above.
    if (code == LoginAccepted) reply.playerID = player->playerID;
    reply.appData->serverAppName = engine::Application::productName;
    reply.appData->serverAppVersion = engine::Application::version;
    // The engine stand-in has no package identifier; it is made from the company and product names.
    reply.appData->bundleIdentifier = "com." + engine::Application::companyName + "." + engine::Application::productName;
    // The reply goes out before the player is added and the events fire, so whatever the login
    // callbacks send is issued after it.
    if (m_netManager) m_netManager->Send(session, reply);
    if (code == LoginAccepted) {
        if (players) players->AddPlayer(player);
        OnPlayerLogin.Invoke(player);
        OnPlayerLoginAfter.Invoke(player);
    }
}

void LoginService::OnLogout2Server(const NetMessageData& data) {
    PlayerManager* players = Players();
    auto player = players ? players->GetPlayer(data.session) : nullptr;
    NetDebug::Log("服务端接收登出:" + (player ? player->ToString() : std::string()));
    LogoutAction(player);
}

void LoginService::OnPeerDisconnected(std::shared_ptr<SimpleNetCore::Session> session, SimpleNetCore::EDisconnectInfo) {
    PlayerManager* players = Players();
    LogoutAction(players ? players->GetPlayer(session) : nullptr);
}

// The table check makes this run once per login: after a requested logout, the later disconnect
// finds no player and does nothing. The player is removed before the event, so callbacks see a
// table without it.
void LoginService::LogoutAction(const std::shared_ptr<Player>& player) {
    PlayerManager* players = Players();
    if (!player || !players || !players->IsLogin(player->session())) return;
    players->RemovePlayer(player);
    OnPlayerLogout.Invoke(player);
    if (m_netManager) m_netManager->Send(player->session(), Logout2Client());
}

}  // namespace SimpleNetManager
