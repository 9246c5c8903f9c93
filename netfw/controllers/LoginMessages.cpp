/*
 * Builds the login request out of the caller's credentials and facts read from the running device,
 * and registers the account record and the messages, with their field names, in the engine's type
 * registry. The three code functions turn engine and language settings into the integers a request
 * carries, and GetLoginMessage calls them while filling it.
 */
#include "netfw/controllers/LoginMessages.h"

#include "app/ApplicationManager.h"
#include "app/LanguageManager.h"
#include "assets/SystemInfoManager.h"
#include "engine/Application.h"
#include "engine/SystemLanguage.h"
#include "engine/TypeRegistry.h"

namespace logincodes {

int32_t DevicePlatform() {
    switch (engine::Application::platform) {
        case engine::RuntimePlatform::Android: return 11;
        case engine::RuntimePlatform::IPhonePlayer: return 8;
        case engine::RuntimePlatform::WindowsEditor: return 7;
        case engine::RuntimePlatform::OSXEditor: return 0;
        case engine::RuntimePlatform::LinuxPlayer: return 13;
        case engine::RuntimePlatform::LinuxEditor: return 16;
    }
    // A platform outside the cases above is reported as 13, the same code as the Linux player.
    return 13;
}

// Both language codes are plain casts of enumeration values, so renumbering either enumeration
// changes what is sent.
int32_t DeviceSystemLanguage() { return static_cast<int32_t>(engine::CurrentSystemLanguage()); }
int32_t ClientUseLanguage() { return static_cast<int32_t>(LanguageManager::s_currentLanguage); }

}  // namespace logincodes

// Everything except the three arguments is read at the moment of the call: a message that is kept
// and sent later still carries the language and version of that moment.
UserLogin2Server UserLogin2Server::GetLoginMessage(LoginPlatform loginType, const std::string& typeKey,
                                                   const std::string& pw) {
    UserLogin2Server msg;
    msg.loginType = loginType;
    msg.typeKey = typeKey;
    msg.pw = pw;
    msg.deviceUniqueIdentifier = SystemInfoManager::deviceUniqueIdentifier();
    msg.platform = logincodes::DevicePlatform();
    msg.deviceSystemLanguage = logincodes::DeviceSystemLanguage();
    msg.clientVersion = ApplicationManager::Version();
    msg.clientUseLanguage = logincodes::ClientUseLanguage();
    msg.reloginState = false;
    return msg;
}

MUSEUM_REGISTER_TYPE(User, void);
MUSEUM_REGISTER_FIELDS(User, userID, nickName, portrait, loginType, typeKey, playTime, totalLoginDays);
MUSEUM_REGISTER_TYPE(UserLogin2Server, void);
MUSEUM_REGISTER_FIELDS(UserLogin2Server, loginType, typeKey, pw, platform, deviceUniqueIdentifier,
                       deviceSystemLanguage, clientUseLanguage, clientVersion, reloginState);
MUSEUM_REGISTER_TYPE(UserLogin2Client, CodeMessageBase);
// The `code` that login handlers test is absent from this list because it comes from the base
// named in the line above.
MUSEUM_REGISTER_FIELDS(UserLogin2Client, user, newPlayerState, reloginState, supportCompressMsg);
MUSEUM_REGISTER_TYPE(UserLogout2Server, void);
MUSEUM_REGISTER_TYPE(UserLogout2Client, MessageClassInterface);
MUSEUM_REGISTER_TYPE(UserRegister2Server, void);
MUSEUM_REGISTER_FIELDS(UserRegister2Server, loginType, typeKey, pw, platform);
MUSEUM_REGISTER_TYPE(UserRegister2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(UserRegister2Client, loginType, typeKey);
