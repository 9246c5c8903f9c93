#pragma once
// The only window of MainStatus: signs the player in with the TapTap login
// platform to learn its user id, hands that id to the account storage as the
// account (empty password), signs out of the platform again, and starts the
// account-server prelogin; the slider "Slider_Progress" follows
// "login_progress" and at 1 the game enters GameStatus with the short fade.
//
// Every failure that stops the sign-in shows "Button_Login_TapTap" again
// (the slider stays where it was): the platform's cancel and errors (logged),
// a user read that fails (logged), "login_error" (a 0.75 s notice), and the
// refusals the game model shows its own notice for (a banned account, a
// nickname taken, a load finish that fails). Main thread only.

#include <optional>
#include <string>

#include "engine/Routine.h"
#include "engine/TapTapLogin.h"
#include "ui/UIWindowBase.h"

namespace engine {
class Slider;
}
class CreateAccountProtocol;
class ExistUserProtocol;
class LoadFinishProtocol;

class LoginWindow : public UIWindowBase,
                    public engine::ITapTapLoginResultListener,
                    public engine::ITapTapUserStatusChangedListener {
public:
    static constexpr float c_fadeIn = 0.25f, c_fadeHold = 0.05f, c_fadeOut = 0.2f;

    engine::Ref<engine::Slider> sliderProgress;

    void Awake() override;
    void OnOpen() override;
    void OnClose() override;

    // ---- platform listeners
    void OnLoginSuccess(const engine::TapTapAccessToken& token) override;
    void OnLoginCancel() override;
    void OnLoginError(const std::optional<engine::TapTapError>& error) override;
    void OnLogout(const std::optional<engine::TapTapError>& error) override;
    void OnBind(const std::optional<engine::TapTapError>& error) override;
    // The game model's "login_error".
    void OnLoginError(std::string text);

    void OnLoginProgress(float progress);

private:
    void OnClickButtonLoginTapTap(InputUIOnClickEvent& e);
    engine::Routine OnLoginToServer();
    void OnTapTapGetToken(const std::optional<engine::TapTapAccessToken>& token,
                          const std::optional<engine::TapTapError>& error);
    void OnTapTapGetUserDetails(const std::optional<engine::TapTapUser>& user,
                                const std::optional<engine::TapTapError>& error);
    engine::Routine OnLogoutFromTapTap();
    void PostLogin();
    void ShowLoginButton();
    void OnExistUser(ExistUserProtocol* msg);
    void OnCreateAccount(CreateAccountProtocol* msg);
    void OnLoadFinish(LoadFinishProtocol* msg);
    // Callbacks of the platform that outlive this window find it gone.
    engine::Ref<LoginWindow> Self() { return engine::Ref<LoginWindow>(this); }

    bool m_registered = false;
    bool m_entered = false;
};
