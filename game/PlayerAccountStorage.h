#pragma once
// The account state and the account-server prelogin: the key exchange with
// the account server (HttpAC), the challenge, the encrypted login, and the
// credentials kept in the engine's protected store ("roleId", "account",
// "pwd", "nick"). The game login on the game connection then runs in the
// player storage. Progress goes out as "login_progress" (float) and refusals
// as "login_error" (text) on the game event bus.
//
// Steps: the login window posts {action 4, key = HttpAC.ClientPublic()} with
// OnPreloginCKey / OnResponseError; each step callback posts the next
// request on this behaviour. Credentials and the secret are never logged.
//
// Every step, on the account server and on the game server, waits at most
// StepDeadline seconds (real time) for its answer; a missed deadline logs
// the step and raises "login_error" with "network error!", so the login can
// be offered again. A refusal, a "login_error" or the loaded player data end
// the wait.
//
// A process-wide scene singleton kept across scene loads; a second instance
// destroys its own object. Main thread only.

#include <cstdint>
#include <string>

#include "game/AsymmetricCryptographic.h"
#include "game/BaseStorage.h"
#include "game/HttpMsg.h"
#include "game/SceneSingleton.h"

class CreateAccountProtocol;
class ExistUserProtocol;
class LoadFinishProtocol;

class PlayerAccountStorage : public BaseStorage, public SceneSingleton<PlayerAccountStorage> {
public:
    static constexpr const char* c_keyRoleId = "roleId";
    static constexpr const char* c_keyAccount = "account";
    static constexpr const char* c_keyPassword = "pwd";
    static constexpr const char* c_keyNick = "nick";
    static constexpr const char* c_guideRecord = "GuideRecord";

    AsymmetricCryptographic HttpAC;  // one key pair per run
    // Offered to other code; the sequence does not set them.
    bool IsSecretComputed = false;
    bool IsChallenged = false;
    bool IsPreloginFinshed = false;
    // Third prelogin step: 0 account login, 2 guest login, else none.
    std::uint8_t PreLoginState = 0;
    std::string Account;
    std::string Password;
    std::string NickName;
    std::int64_t PlayerId = 0;
    std::string ServerUrl;  // host:port of the game server
    float StepDeadline = 30.0f;  // above the HTTP and WebSocket connect time-outs

    // The sign-in step whose answer is awaited ("key exchange", "game login",
    // ...), or empty.
    const std::string& AwaitedStep() const { return m_awaitedStep; }

    // The first step, as the login window starts it: posts the key-exchange
    // request {action 4, key = HttpAC.ClientPublic()}; the replies run the
    // rest of the prelogin and then the game login.
    void StartPrelogin();

    // Step callbacks (replies of state 0).
    bool OnPreloginCKey(const HttpMsg& msgResponse);
    bool OnPreloginChallenge(const HttpMsg& msgResponse);
    bool OnPreloginLogin(const HttpMsg& msgResponse);
    bool OnPreGuestLogin(const HttpMsg& msgResponse);
    // Refusals: "login_error" by the reply's action.
    void OnResponseError(int action, int state);

    // Takes the login reply apart and stores the credentials; false (logged)
    // when a value does not decode, and the steps after it are skipped.
    bool PreloginGameServer(const HttpMsg& msgResponse);
    // Opens the game connection to "ws://" + url unless it is open.
    void RequestConnect(const std::string& url);
    // Whether the game-server connection is open.
    bool IsConnected() const;
    // Writes the non-empty account, password and nick name, and flushes.
    void SavePlayerData();
    // False when no "roleId" is stored (or a stored value does not decode,
    // logged); else reads the four values back.
    bool HasAccount();

    void Awake() override;
    void OnDestroy() override;

private:
    void PostStep(HttpMsg request, bool (PlayerAccountStorage::*onReply)(const HttpMsg&));
    bool FinishPrelogin(const HttpMsg& msgResponse);

    // The step deadline: Await (re)starts it for a step, StopAwaiting ends it.
    void Await(std::string step);
    void StopAwaiting();
    engine::Routine WatchStep(std::uint64_t generation, float seconds);
    void OnConnectedStep();
    void OnNoUserStep();
    void OnCreateAccountStep(CreateAccountProtocol* msg);
    void OnExistUserStep(ExistUserProtocol* msg);
    void OnLoadFinishStep(LoadFinishProtocol* msg);
    void OnLoginError(std::string error);

    std::string m_awaitedStep;
    std::uint64_t m_stepGeneration = 0;
};
