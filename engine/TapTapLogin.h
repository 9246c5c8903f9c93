#pragma once
// In-process stand-in for the TapTap login platform's SDK, scriptable by
// tests and tools.
//
//   engine::TapTapLogin::Init({.clientId = id, .clientSecret = secret, .regionType = engine::TapTapRegion::CN});
//   engine::TapTapLogin::RegisterLoginResultListener(weakListener);
//   engine::TapTapLogin::GetCurrentAccessToken([](auto token, auto error) {...});
//   engine::TapTapLogin::Login(engine::TapTapLoginType::TapTap, {"public_profile"});
//
// Nothing leaves the process. The platform knows one player: the device's
// own account, whose user id follows from SystemInfo::deviceUniqueIdentifier
// ("taptap-" and 16 hex digits of its SHA-256), unless a test scripts one
// (ScriptUser). A sign-in ends as scripted
// (ScriptLogin: success by default, cancel, error, or never) and a success
// leaves a valid access token on the device until Logout. Every answer and
// listener notification is delivered on the main thread in a frame later
// than the call that caused it; a listener that is gone by then is skipped.
// Before Init every call answers the error "not initialised" (code
// c_notInitialised). The client secret is kept only in memory, never logged.
// Engine::Reset forgets everything. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class TapTapRegion { CN = 0, IO = 1 };
enum class TapTapLoginType { TapTap = 0, Apple = 1, Guest = 2 };

struct TapTapConfig {
    std::string clientId;
    std::string clientSecret;
    TapTapRegion regionType = TapTapRegion::CN;
};

struct TapTapError {
    int code = 0;
    std::string errorDescription;
};

struct TapTapAccessToken {
    std::string kid;
    std::string accessToken;
    std::vector<std::string> scopes;
};

struct TapTapUser {
    std::string userId;
    std::string name;
};

// Results of a sign-in started with Login.
class ITapTapLoginResultListener {
public:
    virtual ~ITapTapLoginResultListener() = default;
    virtual void OnLoginSuccess(const TapTapAccessToken& token) = 0;
    virtual void OnLoginCancel() = 0;
    virtual void OnLoginError(const std::optional<TapTapError>& error) = 0;
};

// Changes of the signed-in user's status.
class ITapTapUserStatusChangedListener {
public:
    virtual ~ITapTapUserStatusChangedListener() = default;
    virtual void OnLogout(const std::optional<TapTapError>& error) = 0;
    virtual void OnBind(const std::optional<TapTapError>& error) = 0;
};

class TapTapLogin {
public:
    static constexpr int c_notInitialised = 40001;
    static constexpr int c_notSignedIn = 40002;

    using TokenCallback = std::function<void(const std::optional<TapTapAccessToken>&, const std::optional<TapTapError>&)>;
    using UserCallback = std::function<void(const std::optional<TapTapUser>&, const std::optional<TapTapError>&)>;

    // ---- The SDK's calls
    static void Init(const TapTapConfig& config);
    static void RegisterLoginResultListener(std::weak_ptr<ITapTapLoginResultListener> listener);
    static void RegisterUserStatusChangedListener(std::weak_ptr<ITapTapUserStatusChangedListener> listener);
    // The look of the sign-in panel.
    static void ChangeConfig(bool roundCorner, bool isPortrait);
    static void GetCurrentAccessToken(TokenCallback callback);
    static void GetCurrentUser(UserCallback callback);
    static void Login(TapTapLoginType type, std::vector<std::string> permissions);
    static void Logout();

    // ---- Scripting
    enum class LoginOutcome { Success, Cancel, Error, ErrorWithoutObject, Never };
    // Replaces the device's own account until Engine::Reset.
    static void ScriptUser(std::string userId, std::string name = "TapTap player");
    // How the next sign-ins end (the error for Error).
    static void ScriptLogin(LoginOutcome outcome, TapTapError error = {});
    // The device holds a valid token of the scripted user (as after a sign-in).
    static void ScriptToken(bool valid);
    // The next user reads fail with this error (none: they succeed again).
    static void ScriptUserError(std::optional<TapTapError> error);
    // Raises OnLogout or OnBind at the user-status listeners.
    static void RaiseLogout(std::optional<TapTapError> error);
    static void RaiseBind(std::optional<TapTapError> error);

    // ---- What was asked
    struct Calls {
        int inits = 0;
        int tokenReads = 0;
        int userReads = 0;
        int logins = 0;
        int logouts = 0;
        std::vector<std::string> lastPermissions;
        TapTapLoginType lastLoginType = TapTapLoginType::TapTap;
        bool roundCorner = false;
        bool isPortrait = false;
    };
    static const Calls& calls();
    static bool IsInitialised();
    static const TapTapConfig& Config();
    static bool HasToken();
    // The player a user read answers with (scripted, else the device's own).
    static TapTapUser CurrentUser();

    static void Internal_Reset();
};

}  // namespace engine
