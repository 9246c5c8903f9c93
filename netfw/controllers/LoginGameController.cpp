/*
 * Runs a login from the choice of platform to the server's answer. Login starts the platform's own
 * login, SDKLoginCallBack takes its result and sends the server message, and OnUserLoginEvent
 * handles the reply. loginMsg keeps the last request so that ReLogin can repeat it once
 * AutoReconnectController reports the connection up. Meanwhile LogonUpdate watches for a missing
 * answer through isLogin, isClickLogin and reSendTimer. Init must come first, as it makes the
 * subscriptions this path rests on.
 */
#include "netfw/controllers/LoginGameController.h"

#include "app/ApplicationManager.h"
#include "app/DataGenerateManager.h"
#include "app/GlobalEvent.h"
#include "app/MD5Utils.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "netfw/GameDataMonitor.h"
#include "netfw/ISdkAnalytics.h"
#include "netfw/ISdkLogin.h"
#include "netfw/ISdkResend.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/NetworkManager.h"
#include "netfw/SdkText.h"
#include "netfw/controllers/AutoReconnectController.h"

namespace {

// Strips blanks, tabs and line ends at both ends and keeps those inside; a text of nothing else
// becomes empty.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

EventHandleT<UserLogin2Client> LoginHandle() {
    return EventHandleT<UserLogin2Client>(&LoginGameController::OnUserLoginEvent);
}
EventHandleT<UserLogout2Client> LogoutHandle() {
    return EventHandleT<UserLogout2Client>(&LoginGameController::OnUserLogoutEvent);
}

}  // namespace

void LoginGameController::Init() {
    // A second pass would subscribe the handlers again.
    if (s_isInit) return;
    s_isInit = true;
    GlobalEvent::AddTypeEvent<UserLogin2Client>(LoginHandle());
    GlobalEvent::AddTypeEvent<UserLogout2Client>(LogoutHandle());
    CallUpward(&ISdkResend::InitResend);
    AutoReconnectController::EndReconnect.Add(&LoginGameController::ReLogin);
    AutoReconnectController::Init();
    ApplicationManager::s_OnApplicationUpdate.Add(&LoginGameController::LogonUpdate);
}

// Returns true only if a login was started; otherwise the caller has to let the player choose from
// list.
bool LoginGameController::CheckAutoLoginOrGetLoginPlatforms(std::vector<std::shared_ptr<LoginConfigData>>& list) {
    list.clear();
    const std::string property = ChannelProperty("LoginPlatform", "");
    if (property.empty()) {
        const std::string device = engine::RuntimePlatformName(engine::Application::platform);
        for (const auto& row : DataGenerateManager<LoginConfigData>::GetAllDataList()) {
            // A row is offered if m_UseItem is set or if the device is among its supported
            // platforms; one of the two is enough.
            bool offered = row->m_UseItem;
            for (const auto& p : row->m_SupportPlatform) offered = offered || p == device;
            if (offered) list.push_back(row);
        }
    } else {
        // A channel's own list replaces the table's rules: m_UseItem and m_SupportPlatform are not
        // consulted, and the order is the channel's. If the second key of "a|b" is unknown, an
        // error is logged and only the row of "a" remains.
        for (const auto& part : sdktext::Split(property, '|')) {
            if (!DataGenerateManager<LoginConfigData>::GetExistKey(part)) {
                engine::Debug::LogError("获取登录配置失败：" + part);
                continue;
            }
            list.push_back(DataGenerateManager<LoginConfigData>::GetData(part));
        }
    }
    bool directly = false;
    try {
        // An unreadable value counts as false, so the player gets the choice.
        directly = sdktext::ParseBool(ChannelProperty("DirectlyLogin", "false"));
    } catch (const std::exception&) {
        engine::Debug::LogError("DirectlyLogin is not a boolean");
    }
    if (!directly) return false;
    if (list.empty()) {
        // Nothing to log in with: the player chooses nothing and no login starts.
        engine::Debug::LogError("DirectlyLogin: no login platform offered");
        return false;
    }
    // The first entry wins, so the order of the list decides which platform is used.
    Login(list[0]->m_loginName, "", "", list[0]->m_CustomInfo);
    return true;
}

void LoginGameController::Login(LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw,
                                const std::string& custom) {
    // One subscription however often a login starts before its result.
    if (LoginCallBackT* cb = CallUpward(&ISdkLogin::LoginCallBackOf)) {
        // Removed before it is added, so repeated starts leave a single entry.
        cb->Remove(&LoginGameController::SDKLoginCallBack);
        cb->Add(&LoginGameController::SDKLoginCallBack);
    }
    // Packs three parts into one text: account " bob " with custom "x" gives "bob|", the digest of
    // the trimmed password, then "|x". The custom part is not trimmed.
    const std::string tag = Trim(accountID) + "|" + MD5Utils::GetObjectMD5(Trim(pw)) + "|" + custom;
    CallUpward(&ISdkLogin::LoginByPlatform, loginPlatform, tag);
}

void LoginGameController::SDKLoginCallBack(const OnLoginInfo& info) {
    // Unsubscribes first, so that a later result is not handled unless Login has subscribed again.
    if (LoginCallBackT* cb = CallUpward(&ISdkLogin::LoginCallBackOf)) cb->Remove(&LoginGameController::SDKLoginCallBack);
    if (OnSDKLoginCallBack) {
        // Listeners work on a copy, so what they change does not reach the message sent below.
        OnLoginInfo copy = info;
        OnSDKLoginCallBack.Invoke(copy);
    }
    if (!info.isSuccess) return;
    // Must be set for LogonUpdate to watch this login; failed platform logins return before it.
    isClickLogin = true;
    PlayerLoginPlatform = info.loginPlatform;
    SendLoginMsg(UserLogin2Server::GetLoginMessage(info.loginPlatform, info.accountId, info.password));
}

// With a message it starts a new login and remembers the request; with nullopt it repeats the
// remembered one, or sends nothing if there is none.
void LoginGameController::SendLoginMsg(const std::optional<UserLogin2Server>& msg) {
    reSendTimer = c_reSendTimer;
    if (msg) {
        loginMsg = *msg;
        loginMsg->reloginState = false;
    } else {
        if (!loginMsg) return;
        // A repeat after a successful login is marked as a relogin; a repeat of a login still
        // unanswered goes out as a first login.
        loginMsg->reloginState = isLogin;
    }
    engine::Debug::Log("SendLoginMsg -->" + sdktext::BoolText(loginMsg->reloginState));
    JsonMessageProcessingController::SendMessage(*loginMsg);
}

void LoginGameController::LogonUpdate() {
    // Counts only between a platform login and its answer. Once the timer has run below 0 this
    // line stops further disconnects until SendLoginMsg sets it again.
    if (isLogin || !isClickLogin || reSendTimer <= 0) return;
    reSendTimer -= engine::Time::deltaTime;
    if (reSendTimer < 0) NetworkManager::DisConnect();
}

void LoginGameController::OnUserLoginEvent(const UserLogin2Client& e, const ObjectArray&) {
    if (e.code == 0 && e.user.userID.empty()) {
        // A success without its account cannot name the player: the answer
        // watch stays on, so the login is tried again through a reconnection.
        engine::Debug::LogError("UserLogin2Client without user: dropped");
        return;
    }
    if (e.code == 0) {
        // Set before OnUserLogin is invoked, so listeners already find the player logged in.
        isLogin = true;
        GameDataMonitor::PushData("User", e.user, "玩家数据");
        CallUpward(&ISdkAnalytics::SetUserID, e.user.userID);
    }
    OnUserLogin.Invoke(e);
    // Listeners hear of relogins too, but the steps below belong to a first login; without this
    // return a reconnection would be logged to analytics as another login.
    if (e.reloginState) return;
    isClickLogin = false;
    if (e.code != 0) {
        engine::Debug::LogError("Login error code:" + std::to_string(e.code));
        return;
    }
    CallUpward(&ISdkResend::SetStartResend, true);
    // Later repeats then carry the typeKey the server answered with.
    if (loginMsg) loginMsg->typeKey = e.user.typeKey;
    CallUpward(&ISdkAnalytics::LogLogin, e.user.userID);
}

void LoginGameController::OnUserLogoutEvent(const UserLogout2Client& e, const ObjectArray&) {
    isLogin = false;
    isClickLogin = false;
    CallUpward(&ISdkResend::SetStartResend, false);
    // Forgetting the request keeps ReLogin from logging the player in again at the next
    // reconnection.
    loginMsg.reset();
    CallUpward(&ISdkLogin::LoginOut, sdktext::Name(PlayerLoginPlatform), "");
    OnUserLogout.Invoke(e);
}

// Only asks the server; the local state changes when the answer reaches OnUserLogoutEvent.
void LoginGameController::Logout() { JsonMessageProcessingController::SendMessage(UserLogout2Server{}); }

void LoginGameController::ReLogin() {
    if (loginMsg) SendLoginMsg(std::nullopt);
}

void LoginGameController::ResetForTests() {
    GlobalEvent::RemoveTypeEvent<UserLogin2Client>(LoginHandle());
    GlobalEvent::RemoveTypeEvent<UserLogout2Client>(LogoutHandle());
    AutoReconnectController::EndReconnect.Remove(&LoginGameController::ReLogin);
    ApplicationManager::s_OnApplicationUpdate.Remove(&LoginGameController::LogonUpdate);
    OnSDKLoginCallBack.Clear();
    OnUserLogin.Clear();
    OnUserLogout.Clear();
    isLogin = isClickLogin = false;
    PlayerLoginPlatform = LoginPlatform::AccountLogin;
    reSendTimer = 0;
    loginMsg.reset();
    s_isInit = false;
    // Resets the reconnect controller as well, because Init starts it; otherwise its flags would
    // carry over into the next test.
    AutoReconnectController::ResetForTests();
}
