#pragma once
// The framework's account login: offers the channel's login platforms, signs
// in through a login provider of the SDK layer, sends the login request,
// keeps the logged-in state, drops the connection when the answer is 3 s
// (scaled) overdue, re-sends the login after a reconnection and handles the
// server's logout. Static; Init runs once at start-up. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "app/CallBack.h"
#include "netfw/SDKRecords.h"
#include "netfw/controllers/LoginConfigData.h"
#include "netfw/controllers/LoginMessages.h"

class LoginGameController {
public:
    static constexpr float c_reSendTimer = 3.0f;

    static inline CallBack<const OnLoginInfo&> OnSDKLoginCallBack;
    static inline CallBack<const UserLogin2Client&> OnUserLogin;
    static inline CallBack<const UserLogout2Client&> OnUserLogout;

    static void Init();
    // Fills `list` with the offered logins; true when a login has already started.
    static bool CheckAutoLoginOrGetLoginPlatforms(std::vector<std::shared_ptr<LoginConfigData>>& list);
    static void Login(LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw,
                      const std::string& custom);
    // A new request, or the stored one again when `msg` is absent.
    static void SendLoginMsg(const std::optional<UserLogin2Server>& msg);
    static void ReLogin();
    static void Logout();
    static void LogonUpdate();
    static bool IsLogin() { return isLogin; }
    static LoginPlatform GetPlayerLoginPlatform() { return PlayerLoginPlatform; }
    static void SetPlayerLoginPlatform(LoginPlatform p) { PlayerLoginPlatform = p; }

    static void SDKLoginCallBack(const OnLoginInfo& info);
    static void OnUserLoginEvent(const UserLogin2Client& e, const ObjectArray& args);
    static void OnUserLogoutEvent(const UserLogout2Client& e, const ObjectArray& args);

    static inline bool isLogin = false;
    static inline bool isClickLogin = false;
    static inline LoginPlatform PlayerLoginPlatform = LoginPlatform::AccountLogin;
    static inline float reSendTimer = 0;
    static inline std::optional<UserLogin2Server> loginMsg;

    static void ResetForTests();

private:
    static inline bool s_isInit = false;
};
