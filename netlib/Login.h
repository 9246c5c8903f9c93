/*
 * Declares both ends of the login and the codes the server answers with. Callers start from
 * LoginByAccount and learn the outcome from Onlogin; a server must be given a checker through
 * SetPlayerLoginHandler, or it refuses logins. Both classes reach players through the message
 * manager's table rather than holding one of their own.
 */
#pragma once
// The login exchange: LoginController on the client endpoint, LoginService
// with a pluggable credential checker on the server endpoint. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "netlib/LoginMessages.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/Player.h"
#include "netlib/ServiceBase.h"

namespace SimpleNetManager {

// Result codes of Login2Client.
enum LoginCode : uint32_t {
    LoginAccepted = 0,
    LoginAlreadyLoggedIn = 100,
    LoginNoChecker = 101,
    // Also given when the checker accepts without supplying a player.
    LoginIdInUse = 103,
    LoginUnwrapFailed = 104,
};

// Codes other than 0 go to the client unchanged, so a checker should keep clear of the values
// above for its own reasons.
class PlayerLoginHandlerBase {
public:
    virtual ~PlayerLoginHandlerBase() = default;
    // 0 accepts and must fill `player` (with its playerID) for the session.
    // msg.password holds the unwrapped digest.
    virtual uint32_t LoginLogic(const Login2Server& msg, const std::shared_ptr<SimpleNetCore::Session>& session,
                                std::shared_ptr<Player>& player) = 0;
};

class LoginController : public ClientControllerBase {
public:
    engine::Delegate<void(const Login2Client&)> Onlogin;
    engine::Delegate<void(const Logout2Client&)> OnLogout;

    void OnInit() override;
    void OnStop() override;
    void LoginByAccount(const std::string& key, const std::string& password);
    void ReLogin();
    void Logout();
    bool IsLogin() const { return m_isLogin; }

private:
    void OnLogin2Client(const SimpleNetCore::NetMessageData& data);
    void OnLogout2Client(const SimpleNetCore::NetMessageData& data);
    void OnConnectState(SimpleNetCore::NetConnectState state, SimpleNetCore::EDisconnectInfo info);
    void RemoveLocalPlayer();
    PlayerManager* Players() const;

    // Set on an accepted Login2Client, cleared when the local player is removed.
    bool m_isLogin = false;
    // Unset until the first LoginByAccount, which is how ReLogin tells that there is nothing to
    // repeat; an empty key still counts as recorded.
    std::optional<std::string> m_key;
    std::string m_password;
};

class LoginService : public ServiceBase {
public:
    engine::Delegate<void(std::shared_ptr<Player>)> OnPlayerLogin;
    // Fires after the OnPlayerLogin callbacks have run, for work that builds on theirs.
    engine::Delegate<void(std::shared_ptr<Player>)> OnPlayerLoginAfter;
    engine::Delegate<void(std::shared_ptr<Player>)> OnPlayerLogout;

    void OnStart() override;
    void OnStop() override;
    void SetPlayerLoginHandler(std::shared_ptr<PlayerLoginHandlerBase> handler) {
        m_playerLoginHandler = std::move(handler);
    }

private:
    void OnLogin2Server(const SimpleNetCore::NetMessageData& data);
    void OnLogout2Server(const SimpleNetCore::NetMessageData& data);
    void OnPeerDisconnected(std::shared_ptr<SimpleNetCore::Session> session, SimpleNetCore::EDisconnectInfo info);
    void LogoutAction(const std::shared_ptr<Player>& player);
    PlayerManager* Players() const;

    std::shared_ptr<PlayerLoginHandlerBase> m_playerLoginHandler;
};

}  // namespace SimpleNetManager
