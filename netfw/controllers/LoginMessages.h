#pragma once
// The account record and the login messages of the framework server. Fields
// in wire order; JSON keys equal the field names. Enumeration fields travel
// as their value names (the JSON mapper's form); device platform and
// languages as integer codes.

#include <cstdint>
#include <string>

#include "netfw/MessageClassInterface.h"
#include "netfw/SDKEnums.h"

// The server's account.
struct User {
    std::string userID;
    std::string nickName;
    std::string portrait;
    LoginPlatform loginType = LoginPlatform::AccountLogin;
    std::string typeKey;
    int64_t playTime = 0;
    int32_t totalLoginDays = 0;
};

// The device codes the login requests carry: the runtime's device-platform
// code (Android 11, iPhone 8, Windows editor 7, macOS editor 0; Linux player
// 13, Linux editor 16) and its system-language code (Unknown 42).
namespace logincodes {
int32_t DevicePlatform();
int32_t DeviceSystemLanguage();
int32_t ClientUseLanguage();
}  // namespace logincodes

struct UserLogin2Server {
    LoginPlatform loginType = LoginPlatform::AccountLogin;
    std::string typeKey;
    std::string pw;  // the provider's password digest: never logged
    int32_t platform = 0;
    std::string deviceUniqueIdentifier;
    int32_t deviceSystemLanguage = 42;
    int32_t clientUseLanguage = 42;
    std::string clientVersion;
    bool reloginState = false;

    // A first login request of this device: relogin flag off.
    static UserLogin2Server GetLoginMessage(LoginPlatform loginType, const std::string& typeKey, const std::string& pw);
};

struct UserLogin2Client : CodeMessage<UserLogin2Client> {
    User user;
    bool newPlayerState = false;
    bool reloginState = false;
    bool supportCompressMsg = false;
};

struct UserLogout2Server {};
struct UserLogout2Client : MessageClass<UserLogout2Client> {};

// Declared for the server's registration; no controller sends or handles them.
struct UserRegister2Server {
    LoginPlatform loginType = LoginPlatform::AccountLogin;
    std::string typeKey;
    std::string pw;
    int32_t platform = 0;
};
struct UserRegister2Client : CodeMessage<UserRegister2Client> {
    LoginPlatform loginType = LoginPlatform::AccountLogin;
    std::string typeKey;
};
