/*
 * Turns login requests into login results for four platforms. The account and tourist providers
 * fill in an OnLoginInfo and report it before Login returns. The WeiXin provider only starts the
 * native login, and the game-centre provider reports from its authentication callback. The classes
 * are registered under LoginInterface at the end.
 */
#include "sdk/providers/LoginProviders.h"

#include <memory>
#include <stdexcept>

#include "engine/GameCenter.h"
#include "engine/Log.h"
#include "sdk/SDKManagerNew.h"
#include "netfw/SdkText.h"

void AccountLoginSDKClass::Login(const std::string& tag) {
    // For the tag "bob|d1|x" the account is "bob" and the password "d1"; further parts are
    // ignored. Fewer than two parts throws before any result is reported.
    const auto parts = sdktext::Split(tag, '|');
    if (parts.size() < 2) throw std::out_of_range("Index was outside the bounds of the array.");
    OnLoginInfo info;
    info.isSuccess = true;
    info.accountId = parts[0];
    info.password = parts[1];
    info.error = LoginErrorEnum::None;
    LoginCallBack(info);
}

void TouristLoginSDKClass::Login(const std::string&) {
    OnLoginInfo info;
    info.isSuccess = true;
    // The device identifier serves as the account, so repeated tourist logins on one device use
    // the same account, and the tag is not needed.
    info.accountId = engine::SystemInfo::deviceUniqueIdentifier;
    LoginCallBack(info);
}

std::vector<engine::RuntimePlatform> WXLoginSDKClass::GetPlatform() {
    return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
}

void WXLoginSDKClass::Login(const std::string& tag) {
    engine::Debug::LogWarning(sdktext::Fingerprint(tag));  // a login tag may carry a password digest
    SDKManagerNew::Login("WeiXin", "");
}

std::vector<engine::RuntimePlatform> GameCenterLoginSDKClass::GetPlatform() {
    return {engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::WindowsEditor,
            engine::RuntimePlatform::OSXEditor};
}

void GameCenterLoginSDKClass::Login(const std::string&) {
    engine::Debug::LogWarning("======GameCenterLoginSDKClass==========登录");
    AccessGameCenter();
}

void GameCenterLoginSDKClass::AccessGameCenter() {
    // The flag is static and means that a sign-in was requested earlier in this process. The
    // actual state is therefore read from GameCenter again.
    if (isAuthenticated) {
        OnLoginInfo info;
        info.isSuccess = engine::GameCenter::authenticated();
        info.accountId = engine::GameCenter::playerID();
        info.nickName = engine::GameCenter::userName();
        LoginCallBack(info);
    }
    // Services live for the process (the registry holds them).
    engine::GameCenter::Authenticate([this](bool success) { AccessGameCenterCallback(success); });
    engine::Debug::LogWarning("=========GameCenter authenticated==========" +
                              sdktext::BoolText(engine::GameCenter::authenticated()));
    isAuthenticated = true;
}

void GameCenterLoginSDKClass::AccessGameCenterCallback(bool success) {
    engine::Debug::LogWarning("=========GameCenter Callback==========" + sdktext::BoolText(success));
    OnLoginInfo info;
    info.isSuccess = success;
    if (success) {
        info.accountId = engine::GameCenter::playerID();
        info.nickName = engine::GameCenter::userName();
    } else {
        // A failed sign-in still reports a result, with the account left unset, so whoever waits
        // for the login gets an answer.
        info.error = LoginErrorEnum::GameCenterNotOpen;
    }
    LoginCallBack(info);
}

MUSEUM_REGISTER_TYPE(AccountLoginSDKClass, LoginInterface);
MUSEUM_REGISTER_TYPE(TouristLoginSDKClass, LoginInterface);
MUSEUM_REGISTER_TYPE(WXLoginSDKClass, LoginInterface);
MUSEUM_REGISTER_TYPE(GameCenterLoginSDKClass, LoginInterface);
