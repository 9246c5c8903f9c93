/*
 * Runs the sign-in as a chain of callbacks: a button press asks the platform for a token, a login
 * follows if there is none, and the user read after either gives the account id. That id goes into
 * the account storage, which then carries out the server steps and reports back through events.
 * The window moves the slider on those events and enters the game when progress reaches 1.
 * Platform listeners are registered once per window, while event handlers are added on opening and
 * removed on closing.
 */
#include "game/screens/LoginWindow.h"

#include "app/ApplicationStatusManager.h"
#include "app/TextFormat.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "game/EventHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/Protocols.h"
#include "game/StorageHelper.h"
#include "game/screens/TipsHelper.h"

MUSEUM_REGISTER_TYPE(LoginWindow, UIWindowBase);

namespace {

using TextHandler = void (LoginWindow::*)(std::string);

// An error with code 7 and description "x" turns "Login Error:{0} desc:{1}" into "Login Error:7
// desc:x"; without an error the bare text is used, as there is nothing to fill in.
std::string Described(const char* format, const char* bare, const std::optional<engine::TapTapError>& error) {
    if (!error) return bare;
    return TextFormat::Format(format, {std::to_string(error->code), error->errorDescription});
}

}  // namespace

void LoginWindow::Awake() {
    UIWindowBase::Awake();
    // The flag keeps a repeated Awake from registering the same listeners twice.
    if (m_registered) return;
    m_registered = true;
    // The window must already be owned by a shared_ptr here, or shared_from_this throws. The
    // platform is handed weak pointers, so the registration does not keep the window alive.
    auto self = std::static_pointer_cast<LoginWindow>(shared_from_this());
    engine::TapTapLogin::RegisterLoginResultListener(std::weak_ptr<engine::ITapTapLoginResultListener>(self));
    engine::TapTapLogin::RegisterUserStatusChangedListener(std::weak_ptr<engine::ITapTapUserStatusChangedListener>(self));
    engine::TapTapLogin::ChangeConfig(true, true);
}

void LoginWindow::OnOpen() {
    // Reset on each opening, so a later sign-in through the same window can enter the game again.
    m_entered = false;
    EventHelper::On(GameEvents::LoginProgress, this, &LoginWindow::OnLoginProgress);
    // The cast picks the overload that takes text; the other OnLoginError takes the platform's
    // error, and the bare name would be ambiguous. OnClose repeats the cast to remove the same
    // handler.
    EventHelper::On(GameEvents::LoginError, this, static_cast<TextHandler>(&LoginWindow::OnLoginError));
    EventHelper::On(GameEvents::sExistUser, this, &LoginWindow::OnExistUser);
    EventHelper::On(GameEvents::sCreateAccount, this, &LoginWindow::OnCreateAccount);
    EventHelper::On(GameEvents::sLoadFinish, this, &LoginWindow::OnLoadFinish);
    sliderProgress = GetSlider("Slider_Progress");
    SetActive("Image_Window", false);
    SetActive("Image_Window_TapTap", true);
    AddOnClickListener("Button_Login_TapTap",
                       InputEventHandle<InputUIOnClickEvent>::Bind(this, &LoginWindow::OnClickButtonLoginTapTap), {},
                       true);
}

void LoginWindow::OnClose() {
    EventHelper::Off(GameEvents::LoginProgress, this, &LoginWindow::OnLoginProgress);
    EventHelper::Off(GameEvents::LoginError, this, static_cast<TextHandler>(&LoginWindow::OnLoginError));
    EventHelper::Off(GameEvents::sExistUser, this, &LoginWindow::OnExistUser);
    EventHelper::Off(GameEvents::sCreateAccount, this, &LoginWindow::OnCreateAccount);
    EventHelper::Off(GameEvents::sLoadFinish, this, &LoginWindow::OnLoadFinish);
    RemoveAllListener();
}

void LoginWindow::OnClickButtonLoginTapTap(InputUIOnClickEvent&) {
    // Hidden during the attempt so that a second press cannot start another one; ShowLoginButton
    // brings it back when a step fails.
    SetActive("Button_Login_TapTap", false);
    StartCoroutine(OnLoginToServer());
}

// Starts the token request and ends after one frame without waiting for the answer, which arrives
// in OnTapTapGetToken if the window still exists.
engine::Routine LoginWindow::OnLoginToServer() {
    auto self = Self();
    engine::TapTapLogin::GetCurrentAccessToken(
        [self](const std::optional<engine::TapTapAccessToken>& token, const std::optional<engine::TapTapError>& error) {
            if (LoginWindow* w = self.get()) w->OnTapTapGetToken(token, error);
        });
    co_await engine::EndOfFrame{};
}

// An existing token skips the login and goes straight to the user read. Without one the login
// starts whatever the reason, so the error is not looked at.
void LoginWindow::OnTapTapGetToken(const std::optional<engine::TapTapAccessToken>& token,
                                   const std::optional<engine::TapTapError>&) {
    if (token) {
        auto self = Self();
        engine::TapTapLogin::GetCurrentUser(
            [self](const std::optional<engine::TapTapUser>& user, const std::optional<engine::TapTapError>& error) {
                if (LoginWindow* w = self.get()) w->OnTapTapGetUserDetails(user, error);
            });
        return;
    }
    // The outcome comes back through the listener registered in Awake: OnLoginSuccess,
    // OnLoginCancel or OnLoginError.
    engine::TapTapLogin::Login(engine::TapTapLoginType::TapTap, {"public_profile"});
}

// Joins the path of an existing token: both lead to OnTapTapGetUserDetails. The token itself is
// not needed, as the user is read from the platform.
void LoginWindow::OnLoginSuccess(const engine::TapTapAccessToken&) {
    auto self = Self();
    engine::TapTapLogin::GetCurrentUser(
        [self](const std::optional<engine::TapTapUser>& user, const std::optional<engine::TapTapError>& error) {
            if (LoginWindow* w = self.get()) w->OnTapTapGetUserDetails(user, error);
        });
}

void LoginWindow::OnLoginCancel() {
    engine::Debug::Log("Login Cancel");
    ShowLoginButton();
}

void LoginWindow::OnLoginError(const std::optional<engine::TapTapError>& error) {
    engine::Debug::Log(Described("Login Error:{0} desc:{1}", "Login Error", error));
    ShowLoginButton();
}

// The sign-in does not depend on this answer: PostLogin is called without waiting for the logout,
// so a failed one is logged and the button stays as it is.
void LoginWindow::OnLogout(const std::optional<engine::TapTapError>& error) {
    engine::Debug::Log(Described("Logout:{0} desc:{1}", "Logout", error));
}

void LoginWindow::OnBind(const std::optional<engine::TapTapError>& error) {
    engine::Debug::Log(Described("Bind:{0} + desc:{1}", "Bind", error));
}

void LoginWindow::OnTapTapGetUserDetails(const std::optional<engine::TapTapUser>& user,
                                         const std::optional<engine::TapTapError>& error) {
    if (!user) {
        // With neither a user nor an error, both places in the text are left empty.
        engine::Debug::Log(TextFormat::Format("Error:{0} Descrption:{1}", {error ? std::to_string(error->code) : std::string(),
                                                                   error ? error->errorDescription : std::string()}));
        ShowLoginButton();
        return;
    }
    PlayerAccountStorage* account = StorageHelper::Account();
    if (account->Account != user->userId) account->Account = user->userId;
    // The account and the empty password must be in the storage before PostLogin starts the
    // prelogin, which works on that same storage.
    account->Password.clear();
    StartCoroutine(OnLogoutFromTapTap());
    PostLogin();
}

// Waits for the end of the frame, so the logout is not called from inside the platform's own user
// callback.
engine::Routine LoginWindow::OnLogoutFromTapTap() {
    co_await engine::EndOfFrame{};
    engine::TapTapLogin::Logout();
}

// Shows the slider at a tenth, so there is visible progress before the first progress event
// arrives.
void LoginWindow::PostLogin() {
    SetActive("Slider_Progress", true);
    if (engine::Slider* slider = sliderProgress.get()) slider->SetValue(0.1f);
    // The account storage posts the key exchange {action 4, key = its
    // HttpAC.ClientPublic()} with OnPreloginCKey and OnResponseError, and
    // watches each step's answer from then on.
    StorageHelper::Account()->StartPrelogin();
}

void LoginWindow::OnLoginProgress(float progress) {
    if (engine::Slider* slider = sliderProgress.get()) slider->SetValue(progress);
    // Progress can be reported at 1 more than once; the flag lets the first such report enter the
    // game and ignores the rest of this opening.
    if (progress < 1.0f || m_entered) return;
    m_entered = true;
    // The fade times are set before EnterStatus so that they are in place when the change of
    // status begins.
    ApplicationStatusManager::SetFadeTime(c_fadeIn, c_fadeHold, c_fadeOut);
    ApplicationStatusManager::EnterStatus("GameStatus", true);
}

// Handles the text from the login error event, unlike the overload above: the player sees a
// notice, where a platform error is just logged.
void LoginWindow::OnLoginError(std::string text) {
    TipsHelper::Instance()->Notice(text, "", 0.75f);
    ShowLoginButton();
}

// Status 2 is the one answer that ends the attempt here; other values and a null message leave the
// button hidden while the sign-in goes on.
void LoginWindow::OnExistUser(ExistUserProtocol* msg) {
    if (msg && msg->nStatus == 2) ShowLoginButton();
}

// Result 1 gives the button back for another try; any other result changes nothing here.
void LoginWindow::OnCreateAccount(CreateAccountProtocol* msg) {
    if (msg && msg->result == 1) ShowLoginButton();
}

void LoginWindow::OnLoadFinish(LoadFinishProtocol* msg) {
    if (msg && msg->result == 1) ShowLoginButton();
}

void LoginWindow::ShowLoginButton() { SetActive("Button_Login_TapTap", true); }
