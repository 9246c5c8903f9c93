/*
 * Links a further login platform to the current account. MergeLoginPlatform starts an SDK login,
 * SDKLoginCallBack sends its result to the server, and the replies come back through the handlers
 * that Init registers. If the account to be linked already exists, listeners hear of it and
 * ConfirmMerge sends the player's choice. The list of bound platforms is replaced after each
 * login's query and extended by each successful confirmation, and `isWaiting` admits one SDK login
 * at a time.
 */
#include "netfw/controllers/AccountMergeController.h"

#include <algorithm>

#include "app/GlobalEvent.h"
#include "app/MD5Utils.h"
#include "app/Upward.h"
#include "assets/SystemInfoManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/ISdkLogin.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/controllers/LoginGameController.h"

namespace {

template <class T>
EventHandleT<T> Handle(void (*f)(const T&, const ObjectArray&)) {
    return EventHandleT<T>(f);
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    // For " ab " the first kept index is 1 and the last is 2, so 2 - 1 + 1 = 2 characters remain.
    // The last search cannot fail, since an all-blank text has already returned.
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

}  // namespace

AccountMergeInfo2Server AccountMergeInfo2Server::GetMessage(LoginPlatform loginType, const std::string& typeKey,
                                                            const std::string& pw) {
    AccountMergeInfo2Server msg;
    msg.loginType = loginType;
    msg.typeKey = typeKey;
    // Stored as given: SDKLoginCallBack passes the digest from the login result, not a typed
    // password.
    msg.pw = pw;
    msg.deviceUniqueIdentifier = SystemInfoManager::deviceUniqueIdentifier();
    msg.platform = logincodes::DevicePlatform();
    msg.deviceSystemLanguage = logincodes::DeviceSystemLanguage();
    return msg;
}

// Every handler added here has its counterpart in ResetForTests; a new one belongs in both.
void AccountMergeController::Init() {
    GlobalEvent::AddTypeEvent<AccountMergeInfo2Client>(Handle(&OnAccountMergeInfo));
    GlobalEvent::AddTypeEvent<ConfirmMergeExistAccount2Client>(Handle(&OnConfirmMergeExistAccount));
    GlobalEvent::AddTypeEvent<RequsetAreadyBindPlatform2Client>(Handle(&OnRequsetAreadyBindPlatform));
    LoginGameController::OnUserLogin.Add(&AccountMergeController::OnUserLogin);
}

void AccountMergeController::OnUserLogin(const UserLogin2Client&) { RequsetAreadyBindPlatform(); }

void AccountMergeController::RequsetAreadyBindPlatform() {
    JsonMessageProcessingController::SendMessage(RequsetAreadyBindPlatform2Server{});
}

void AccountMergeController::OnRequsetAreadyBindPlatform(const RequsetAreadyBindPlatform2Client& e,
                                                         const ObjectArray&) {
    // The list is replaced as a whole, and before the callback, so listeners calling
    // CheckCanUseStore get an answer based on the new list.
    areadyBindPlatform = e.areadyBindPlatforms;
    OnRequsetAreadyBindPlatformCallBack.Invoke(areadyBindPlatform);
}

// False only for a Tourist login whose sole bound platform is Tourist. Tourist together with a
// second platform gives true, and so does an empty list, which is also the state before the
// server's first answer.
bool AccountMergeController::CheckCanUseStore(LoginPlatform loginType) {
    return !(loginType == LoginPlatform::Tourist && areadyBindPlatform.size() == 1 &&
             areadyBindPlatform[0] == LoginPlatform::Tourist);
}

void AccountMergeController::MergeLoginPlatform(LoginPlatform loginPlatform, const std::string& accountID,
                                                const std::string& pw) {
    // The SDK's login callback does not say which request it answers, so a second merge is refused
    // until the first has returned.
    if (isWaiting) {
        engine::Debug::LogError("AccountMergeController => 等待sdk返回登录信息");
        return;
    }
    isWaiting = true;
    // Subscribed before the login starts, so an answer given during the LoginByPlatform call is
    // not missed.
    if (LoginCallBackT* cb = CallUpward(&ISdkLogin::LoginCallBackOf)) cb->Add(&AccountMergeController::SDKLoginCallBack);
    // Only an account login carries text: the name, "|" and the password's MD5. Both are trimmed
    // first, so stray blanks around the password do not change the digest.
    if (loginPlatform != LoginPlatform::AccountLogin)
        CallUpward(&ISdkLogin::LoginByPlatform, loginPlatform, "");
    else
        CallUpward(&ISdkLogin::LoginByPlatform, loginPlatform, Trim(accountID) + "|" + MD5Utils::GetObjectMD5(Trim(pw)));
}

void AccountMergeController::SDKLoginCallBack(const OnLoginInfo& info) {
    // The flag and the subscription are cleared before the result is handled. Left subscribed,
    // this method would take the next ordinary login for a merge; with the flag left set, a
    // listener could not start another attempt.
    isWaiting = false;
    if (LoginCallBackT* cb = CallUpward(&ISdkLogin::LoginCallBackOf)) cb->Remove(&AccountMergeController::SDKLoginCallBack);
    if (info.isSuccess) {
        JsonMessageProcessingController::SendMessage(
            AccountMergeInfo2Server::GetMessage(info.loginPlatform, info.accountId, info.password));
        return;
    }
    if (OnConfirmMergeExistAccountCallback) {
        // Nothing was sent, so no server reply will come. A local result with code -1 tells
        // listeners instead, and the bound list stays as it is.
        ConfirmMergeExistAccount2Client failed;
        failed.code = -1;
        failed.loginType = info.loginPlatform;
        OnConfirmMergeExistAccountCallback.Invoke(failed);
    }
}

void AccountMergeController::OnAccountMergeInfo(const AccountMergeInfo2Client& e, const ObjectArray&) {
    if (e.code == 0) engine::Debug::Log("要绑定的账户已存在：" + e.mergeAccount.userID);
    // Invoked for every code, so listeners must check it themselves; only the log line is limited
    // to code 0.
    OnMergeAccountExist.Invoke(e);
}

// Changes nothing locally; the bound list is updated when OnConfirmMergeExistAccount receives the
// reply.
void AccountMergeController::ConfirmMerge(bool useCurrentAccount) {
    ConfirmMergeExistAccount2Server msg;
    msg.useCurrentAccount = useCurrentAccount;
    JsonMessageProcessingController::SendMessage(msg);
}

void AccountMergeController::OnConfirmMergeExistAccount(const ConfirmMergeExistAccount2Client& e,
                                                        const ObjectArray&) {
    if (e.code != 0) {
        engine::Debug::LogError("绑定出错");
    } else if (std::find(areadyBindPlatform.begin(), areadyBindPlatform.end(), e.loginType) !=
               areadyBindPlatform.end()) {
        engine::Debug::LogError("已包含绑定平台：" + engine::TypeRegistry::EnumName(e.loginType));
    } else {
        // Added only on code 0 and when not yet present, because a repeated Tourist entry would
        // make the size 2 and defeat the size() == 1 test in CheckCanUseStore.
        areadyBindPlatform.push_back(e.loginType);
    }
    // Runs after all three outcomes, failures included, so whoever waits for the merge gets an end
    // to it.
    OnConfirmMergeExistAccountCallback.Invoke(e);
}

void AccountMergeController::ResetForTests() {
    // Removal wraps the same function pointers as Init, which is how the registered handlers are
    // identified.
    GlobalEvent::RemoveTypeEvent<AccountMergeInfo2Client>(Handle(&OnAccountMergeInfo));
    GlobalEvent::RemoveTypeEvent<ConfirmMergeExistAccount2Client>(Handle(&OnConfirmMergeExistAccount));
    GlobalEvent::RemoveTypeEvent<RequsetAreadyBindPlatform2Client>(Handle(&OnRequsetAreadyBindPlatform));
    LoginGameController::OnUserLogin.Remove(&AccountMergeController::OnUserLogin);
    OnMergeAccountExist.Clear();
    OnConfirmMergeExistAccountCallback.Clear();
    OnRequsetAreadyBindPlatformCallBack.Clear();
    areadyBindPlatform.clear();
    isWaiting = false;
}

// The field lists below feed the JSON mapping, so a field added to one of these messages must be
// added to its list as well.
MUSEUM_REGISTER_TYPE(RequsetAreadyBindPlatform2Server, void);
MUSEUM_REGISTER_TYPE(RequsetAreadyBindPlatform2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(RequsetAreadyBindPlatform2Client, areadyBindPlatforms);
MUSEUM_REGISTER_TYPE(AccountMergeInfo2Server, void);
MUSEUM_REGISTER_FIELDS(AccountMergeInfo2Server, loginType, typeKey, pw, platform, deviceUniqueIdentifier,
                       deviceSystemLanguage);
MUSEUM_REGISTER_TYPE(AccountMergeInfo2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(AccountMergeInfo2Client, alreadyExistAccount, mergeAccount);
MUSEUM_REGISTER_TYPE(ConfirmMergeExistAccount2Server, void);
MUSEUM_REGISTER_FIELDS(ConfirmMergeExistAccount2Server, useCurrentAccount);
MUSEUM_REGISTER_TYPE(ConfirmMergeExistAccount2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(ConfirmMergeExistAccount2Client, loginType);
