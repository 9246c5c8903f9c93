#pragma once
// Binds further login platforms to the logged-in account and merges an
// account that already exists on the other platform; tells the game whether
// the account may use the store (a guest-only account may not). Static;
// Init runs once at start-up. Main thread only.

#include <vector>

#include "app/CallBack.h"
#include "netfw/MessageClassInterface.h"
#include "netfw/SDKRecords.h"
#include "netfw/controllers/LoginMessages.h"

struct RequsetAreadyBindPlatform2Server {};

struct RequsetAreadyBindPlatform2Client : MessageClass<RequsetAreadyBindPlatform2Client> {
    std::vector<LoginPlatform> areadyBindPlatforms;
};

struct AccountMergeInfo2Server {
    LoginPlatform loginType = LoginPlatform::AccountLogin;
    std::string typeKey;
    std::string pw;  // the other platform's password digest: never logged
    int32_t platform = 0;
    std::string deviceUniqueIdentifier;
    int32_t deviceSystemLanguage = 42;

    static AccountMergeInfo2Server GetMessage(LoginPlatform loginType, const std::string& typeKey, const std::string& pw);
};

struct AccountMergeInfo2Client : CodeMessage<AccountMergeInfo2Client> {
    bool alreadyExistAccount = false;
    User mergeAccount;
};

struct ConfirmMergeExistAccount2Server {
    bool useCurrentAccount = true;
};

struct ConfirmMergeExistAccount2Client : CodeMessage<ConfirmMergeExistAccount2Client> {
    LoginPlatform loginType = LoginPlatform::AccountLogin;
};

class AccountMergeController {
public:
    static inline CallBack<const AccountMergeInfo2Client&> OnMergeAccountExist;
    static inline CallBack<const ConfirmMergeExistAccount2Client&> OnConfirmMergeExistAccountCallback;
    static inline CallBack<const std::vector<LoginPlatform>&> OnRequsetAreadyBindPlatformCallBack;
    static inline std::vector<LoginPlatform> areadyBindPlatform;
    static inline bool isWaiting = false;

    static void Init();
    static void RequsetAreadyBindPlatform();
    static const std::vector<LoginPlatform>& GetAreadyBindPlatform() { return areadyBindPlatform; }
    static bool CheckCanUseStore(LoginPlatform loginType);
    static void MergeLoginPlatform(LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw);
    static void ConfirmMerge(bool useCurrentAccount);

    static void OnUserLogin(const UserLogin2Client& reply);
    static void OnRequsetAreadyBindPlatform(const RequsetAreadyBindPlatform2Client& e, const ObjectArray& args);
    static void OnAccountMergeInfo(const AccountMergeInfo2Client& e, const ObjectArray& args);
    static void OnConfirmMergeExistAccount(const ConfirmMergeExistAccount2Client& e, const ObjectArray& args);
    static void SDKLoginCallBack(const OnLoginInfo& info);

    static void ResetForTests();
};
