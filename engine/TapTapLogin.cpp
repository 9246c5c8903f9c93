/*
 * Holds the whole login state in one static object, which calls read or change at once, while
 * answers and listener notifications are posted to a later frame. The two read calls settle their
 * answer when asked, so only its delivery waits. Login picks its outcome when called, but a
 * success sets the token only on delivery. The scripting calls write the same state that the SDK
 * calls read, so they must run before the call they are meant to shape.
 */
#include "engine/TapTapLogin.h"

#include <openssl/evp.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct State {
    bool initialised = false;
    TapTapConfig config;
    std::optional<TapTapUser> scriptedUser;  // none: the device's own account
    TapTapLogin::LoginOutcome outcome = TapTapLogin::LoginOutcome::Success;
    TapTapError loginError{-1, "login failed"};
    std::optional<TapTapError> userError;
    bool token = false;
    std::vector<std::weak_ptr<ITapTapLoginResultListener>> loginListeners;
    std::vector<std::weak_ptr<ITapTapUserStatusChangedListener>> statusListeners;
    TapTapLogin::Calls calls;
    // Its address goes along with every posted task, and each reset raises it.
    unsigned generation = 0;
};

// Created on first use and afterwards only assigned to, never replaced, so the address of its
// generation counter stays good for tasks still queued.
State& state() {
    static State s;
    return s;
}

// Runs `f` on the main thread in a frame later than the current one.
void later(std::function<void()> f) { Engine::PostToLaterFrame(std::move(f), &state().generation); }

TapTapError notInitialised() { return {TapTapLogin::c_notInitialised, "not initialised"}; }

// The account this device signs in with: the scripted one, else one that
// follows from the device identifier (so two devices are two accounts).
TapTapUser currentUser() {
    if (state().scriptedUser) return *state().scriptedUser;
    const std::string& device = SystemInfo::deviceUniqueIdentifier;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::string id = "taptap-";
    if (EVP_Digest(device.data(), device.size(), digest, &length, EVP_sha256(), nullptr) == 1) {
        static const char* digits = "0123456789abcdef";
        // Eight digest bytes give 16 digits, high half first: the byte 0xa3 adds "a3".
        for (unsigned int i = 0; i < 8 && i < length; ++i) {
            id += digits[digest[i] >> 4];
            id += digits[digest[i] & 0x0f];
        }
    } else {
        id += device;
    }
    return {id, "TapTap player"};
}

template <class L, class F>
void notify(const std::vector<std::weak_ptr<L>>& listeners, F f) {
    // Walks a copy of the list, since a listener may register another one during its call, and
    // growing the vector being walked would break the loop. The locked pointer keeps the listener
    // alive until its call returns. A listener registered twice is called twice.
    for (const auto& w : std::vector<std::weak_ptr<L>>(listeners))
        if (auto l = w.lock()) f(*l);
}

// Tokens are built on demand, not stored, so a change of scripted user shows in the next one. The
// scopes are those of the latest Login, whatever its outcome, and are empty if there was none.
TapTapAccessToken tokenOf(const TapTapUser& user) {
    return {"kid-" + user.userId, "token-" + user.userId, state().calls.lastPermissions};
}

}  // namespace

void TapTapLogin::Init(const TapTapConfig& config) {
    State& s = state();
    ++s.calls.inits;
    s.config = config;
    // Both the id and the secret must be non-empty. A later Init that lacks either one turns the
    // state back to not initialised.
    s.initialised = !config.clientId.empty() && !config.clientSecret.empty();
}

void TapTapLogin::RegisterLoginResultListener(std::weak_ptr<ITapTapLoginResultListener> listener) {
    state().loginListeners.push_back(std::move(listener));
}

void TapTapLogin::RegisterUserStatusChangedListener(std::weak_ptr<ITapTapUserStatusChangedListener> listener) {
    state().statusListeners.push_back(std::move(listener));
}

void TapTapLogin::ChangeConfig(bool roundCorner, bool isPortrait) {
    state().calls.roundCorner = roundCorner;
    state().calls.isPortrait = isPortrait;
}

void TapTapLogin::GetCurrentAccessToken(TokenCallback callback) {
    State& s = state();
    ++s.calls.tokenReads;
    std::optional<TapTapAccessToken> token;
    std::optional<TapTapError> error;
    // Having no token is not an error here: the callback then gets both values empty.
    // GetCurrentUser, in contrast, answers c_notSignedIn in that case.
    if (!s.initialised)
        error = notInitialised();
    else if (s.token)
        token = tokenOf(currentUser());
    // Captured by value, so a Logout or ScriptToken before the delivery frame does not alter this
    // answer.
    later([callback = std::move(callback), token, error] {
        if (callback) callback(token, error);
    });
}

void TapTapLogin::GetCurrentUser(UserCallback callback) {
    State& s = state();
    ++s.calls.userReads;
    std::optional<TapTapUser> user;
    std::optional<TapTapError> error;
    // The order sets which error wins: not initialised, then the scripted error, then not signed
    // in. A scripted error therefore shows even while a token is held.
    if (!s.initialised)
        error = notInitialised();
    else if (s.userError)
        error = s.userError;
    else if (!s.token)
        error = TapTapError{c_notSignedIn, "not signed in"};
    else
        user = currentUser();
    later([callback = std::move(callback), user, error] {
        if (callback) callback(user, error);
    });
}

void TapTapLogin::Login(TapTapLoginType type, std::vector<std::string> permissions) {
    State& s = state();
    ++s.calls.logins;
    s.calls.lastLoginType = type;
    s.calls.lastPermissions = std::move(permissions);
    // The call has been counted and its permissions kept by now, so calls() also shows sign-ins
    // tried before Init.
    if (!s.initialised) {
        later([] { notify(state().loginListeners, [](ITapTapLoginResultListener& l) { l.OnLoginError(notInitialised()); }); });
        return;
    }
    switch (s.outcome) {
        case LoginOutcome::Success:
            later([] {
                State& st = state();
                // Set before the listeners run, so one that asks HasToken inside OnLoginSuccess
                // gets true. Right after Login returns, HasToken still gives the earlier value.
                st.token = true;
                const TapTapAccessToken token = tokenOf(currentUser());
                notify(st.loginListeners, [&](ITapTapLoginResultListener& l) { l.OnLoginSuccess(token); });
            });
            break;
        case LoginOutcome::Cancel:
            later([] { notify(state().loginListeners, [](ITapTapLoginResultListener& l) { l.OnLoginCancel(); }); });
            break;
        case LoginOutcome::Error:
            // The error is copied now, so a ScriptLogin made before delivery does not change it.
            later([error = s.loginError] {
                notify(state().loginListeners, [&](ITapTapLoginResultListener& l) { l.OnLoginError(error); });
            });
            break;
        case LoginOutcome::ErrorWithoutObject:
            // Reports a failure with no error object, so listeners must check the optional before
            // reading it.
            later([] {
                notify(state().loginListeners, [](ITapTapLoginResultListener& l) { l.OnLoginError(std::nullopt); });
            });
            break;
        // Nothing is posted, so the caller waits without an answer.
        case LoginOutcome::Never:
            break;
    }
}

void TapTapLogin::Logout() {
    ++state().calls.logouts;
    // Takes effect at once and tells no listener; OnLogout comes only from RaiseLogout, which in
    // turn leaves the token alone.
    state().token = false;
}

void TapTapLogin::ScriptUser(std::string userId, std::string name) {
    state().scriptedUser = TapTapUser{std::move(userId), std::move(name)};
}

TapTapUser TapTapLogin::CurrentUser() { return currentUser(); }

void TapTapLogin::ScriptLogin(LoginOutcome outcome, TapTapError error) {
    state().outcome = outcome;
    state().loginError = std::move(error);
}

void TapTapLogin::ScriptToken(bool valid) { state().token = valid; }
void TapTapLogin::ScriptUserError(std::optional<TapTapError> error) { state().userError = std::move(error); }

void TapTapLogin::RaiseLogout(std::optional<TapTapError> error) {
    later([error] {
        notify(state().statusListeners, [&](ITapTapUserStatusChangedListener& l) { l.OnLogout(error); });
    });
}

void TapTapLogin::RaiseBind(std::optional<TapTapError> error) {
    later([error] {
        notify(state().statusListeners, [&](ITapTapUserStatusChangedListener& l) { l.OnBind(error); });
    });
}

const TapTapLogin::Calls& TapTapLogin::calls() { return state().calls; }
bool TapTapLogin::IsInitialised() { return state().initialised; }
const TapTapConfig& TapTapLogin::Config() { return state().config; }
bool TapTapLogin::HasToken() { return state().token; }

void TapTapLogin::Internal_Reset() {
    // The assignment below would put the counter back to 0, the value that tasks queued before a
    // first reset were posted under. Carrying it on, from 0 to 1 and so forth, keeps the new value
    // apart from theirs.
    const unsigned generation = state().generation + 1;
    state() = State{};
    state().generation = generation;
}

}  // namespace engine
