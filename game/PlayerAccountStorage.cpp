/*
 * Drives sign-in as a chain of callbacks in which a reply handler posts the request that follows
 * it. The chain runs from key exchange through challenge to account or guest login. The login
 * reply is decoded into the account fields, written to the protected store and followed by the
 * game server connection, which gets the shared secret before it opens. HttpAC carries the secret
 * between steps, so the key exchange has to come first. Alongside the chain, a generation counter
 * times the awaited answer, and game events move that wait on or end it.
 */
#include "game/PlayerAccountStorage.h"

#include <charconv>
#include <stdexcept>

#include "assets/RecordManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ProtectedStore.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/HttpNetwork.h"
#include "game/Network.h"
#include "game/Protocols.h"

MUSEUM_REGISTER_TYPE(PlayerAccountStorage, engine::Behaviour);

namespace {

constexpr const char* c_networkError = "network error!";

// The whole text as a decimal int64.
std::int64_t parsePlayerId(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading spaces or plus sign and stops at the first character that is not
    // a digit. "42" gives 42, while "42x" leaves ptr before the x and is rejected by the ptr !=
    // end test. A number too large for int64 sets ec and is rejected too.
    if (text.empty() || ec != std::errc() || ptr != end) throw std::runtime_error("the player id is not a number");
    return value;
}

}  // namespace

// ---- Prelogin steps

void PlayerAccountStorage::PostStep(HttpMsg request, bool (PlayerAccountStorage::*onReply)(const HttpMsg&)) {
    // The wait starts before the request goes out and replaces that of the previous step, so a
    // slow chain is timed per step and not as a whole.
    switch (static_cast<HttpAction>(request.action)) {
        case HttpAction::EnCKey: Await("key exchange"); break;
        case HttpAction::EnChallenge: Await("challenge"); break;
        case HttpAction::EnLogin: Await("account login"); break;
        case HttpAction::EnGuestLogin: Await("guest login"); break;
        default: Await("account server request"); break;
    }
    StartCoroutine(HttpNetwork::Instance()->Post(std::move(request), HttpNetwork::ReplyCallback::Bind(this, onReply),
                                                 HttpNetwork::ErrorCallback::Bind(this, &PlayerAccountStorage::OnResponseError)));
}

bool PlayerAccountStorage::OnPreloginCKey(const HttpMsg& msgResponse) {
    // The next request is built from values held in HttpAC, so nothing is posted here when the
    // exchange fails.
    if (!HttpAC.Exchange(msgResponse)) return false;
    HttpMsg request;
    request.action = static_cast<int>(HttpAction::EnChallenge);
    request.challenge = HttpAC.Challenge;
    request.strChallenge = HttpAC.ClientChallenge;
    PostStep(std::move(request), &PlayerAccountStorage::OnPreloginChallenge);
    return true;
}

bool PlayerAccountStorage::OnPreloginChallenge(const HttpMsg&) {
    EventHelper::Emit(GameEvents::LoginProgress, 0.3f);
    HttpMsg request;
    request.challenge = HttpAC.Challenge;
    if (PreLoginState == 0) {
        request.action = static_cast<int>(HttpAction::EnLogin);
        // Both fields are encrypted with the shared secret, and value() throws if there is none,
        // so this step depends on a completed key exchange.
        request.account = AsymmetricCryptographic::DESEncrypt(Account, HttpAC.Secret.value());
        request.password = AsymmetricCryptographic::DESEncrypt(Password, HttpAC.Secret.value());
        PostStep(std::move(request), &PlayerAccountStorage::OnPreloginLogin);
    } else if (PreLoginState == 2) {
        // A guest sends no credentials. The account and password come out of the reply, which is
        // why both login kinds end in FinishPrelogin.
        request.action = static_cast<int>(HttpAction::EnGuestLogin);
        PostStep(std::move(request), &PlayerAccountStorage::OnPreGuestLogin);
    }
    engine::Debug::Log("Challenge validation successe!");
    return true;
}

bool PlayerAccountStorage::OnPreloginLogin(const HttpMsg& msgResponse) { return FinishPrelogin(msgResponse); }

bool PlayerAccountStorage::OnPreGuestLogin(const HttpMsg& msgResponse) { return FinishPrelogin(msgResponse); }

bool PlayerAccountStorage::FinishPrelogin(const HttpMsg& msgResponse) {
    // A reply that does not decode stops here: connecting would log in with
    // a stale id.
    if (!PreloginGameServer(msgResponse)) {
        // This event also reaches OnLoginError, which ends the running wait.
        EventHelper::Emit(GameEvents::LoginError, std::string(c_networkError));
        return false;
    }
    EventHelper::Emit(GameEvents::LoginProgress, 0.45f);
    RequestConnect(ServerUrl);
    return true;
}

// The reply's action tells which step was refused. An action outside these four raises nothing, so
// its wait runs on until the deadline.
void PlayerAccountStorage::OnResponseError(int action, int /*state*/) {
    switch (static_cast<HttpAction>(action)) {
        case HttpAction::EnLogin:
            EventHelper::Emit(GameEvents::LoginError, std::string("Unregistered account or wrong password!"));
            engine::Debug::Log("Unregistered account or wrong password!");
            break;
        case HttpAction::EnGuestLogin:
            EventHelper::Emit(GameEvents::LoginError, std::string(c_networkError));
            engine::Debug::Log(c_networkError);
            break;
        case HttpAction::EnCKey:
            EventHelper::Emit(GameEvents::LoginError, std::string(c_networkError));
            engine::Debug::Log("CKey error!");
            break;
        case HttpAction::EnChallenge:
            EventHelper::Emit(GameEvents::LoginError, std::string(c_networkError));
            engine::Debug::Log("Challenge validation fail!");
            break;
        default:
            break;
    }
}

// ---- Login reply and stored values

bool PlayerAccountStorage::PreloginGameServer(const HttpMsg& msgResponse) {
    // Anything thrown while decoding ends in the catch below and becomes false. The store is
    // written last, so a reply that fails to decode leaves the stored credentials as they were.
    try {
        const std::int64_t id = parsePlayerId(AsymmetricCryptographic::CovertToUTF8FromBase64(msgResponse.playerId));
        // Another player: the beginner guide starts afresh.
        if (id != PlayerId) RecordManager::CleanRecord(c_guideRecord);
        // Assigned only after the comparison above, which needs the previous id. That id is 0
        // until a login or HasAccount has set it.
        PlayerId = id;

        ServerUrl = AsymmetricCryptographic::CovertToUTF8FromBase64(msgResponse.serverUrl);
        // A configured address takes precedence over the one in the reply.
        if (!GameSettings::GameServerAddress.empty()) ServerUrl = GameSettings::GameServerAddress;

        if (!HttpAC.Secret) throw std::runtime_error("no shared secret");
        const auto& secret = *HttpAC.Secret;
        Account = AsymmetricCryptographic::DESDecrypt(msgResponse.account, secret);
        Password = AsymmetricCryptographic::DESDecrypt(msgResponse.password, secret);
        // A nick name already held, typed in or read from the store, wins over the server's.
        if (NickName.empty()) NickName = AsymmetricCryptographic::DESDecrypt(msgResponse.nickname, secret);

        // A failed write is logged; the login goes on with the values in memory.
        engine::ProtectedStore::Set(c_keyRoleId, msgResponse.playerId);
        // Also flushes the role id set just above. That id is stored in its encoded form, as
        // HasAccount decodes it again when reading.
        SavePlayerData();
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("PreloginGameServer: ") + e.what());
        return false;
    }
}

void PlayerAccountStorage::RequestConnect(const std::string& url) {
    Await("game server connection");
    Network* network = Network::Instance();
    // The key has to be in place before "_login" is queued, because that is when Network switches
    // to it. An open connection is kept and just receives the key.
    network->SetLoginKey(HttpAC.Secret);
    if (!network->IsConnected()) network->Connect("ws://" + url);
}

bool PlayerAccountStorage::IsConnected() const { return Network::Instance()->IsConnected(); }

void PlayerAccountStorage::SavePlayerData() {
    // Empty fields are skipped so that they do not overwrite a value stored earlier.
    if (!Account.empty()) engine::ProtectedStore::Set(c_keyAccount, Account);
    if (!Password.empty()) engine::ProtectedStore::Set(c_keyPassword, Password);
    if (!NickName.empty()) engine::ProtectedStore::Set(c_keyNick, NickName);
    if (!engine::ProtectedStore::Save()) engine::Debug::LogError("the account could not be stored");
}

bool PlayerAccountStorage::HasAccount() {
    auto roleId = engine::ProtectedStore::Get(c_keyRoleId);
    if (!roleId) return false;
    try {
        // Parsed before the other fields are read, so an undecodable id leaves all four members
        // unchanged.
        PlayerId = parsePlayerId(AsymmetricCryptographic::CovertToUTF8FromBase64(*roleId));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("stored role id: ") + e.what());
        return false;
    }
    Account = engine::ProtectedStore::GetString(c_keyAccount);
    Password = engine::ProtectedStore::GetString(c_keyPassword);
    NickName = engine::ProtectedStore::GetString(c_keyNick);
    return true;
}

void PlayerAccountStorage::StartPrelogin() {
    HttpMsg first;
    first.action = static_cast<int>(HttpAction::EnCKey);
    first.key = HttpAC.ClientPublic();
    PostStep(std::move(first), &PlayerAccountStorage::OnPreloginCKey);
}

// ---- Step deadlines

void PlayerAccountStorage::Awake() {
    // A rejected second instance must not listen, or it would run deadlines of its own for the
    // same events.
    if (!ClaimInstance(this)) return;
    // The game-login steps run in the player storage; these only follow them.
    Listen(GameEvents::Connected, this, &PlayerAccountStorage::OnConnectedStep);
    Listen(GameEvents::sNoUser, this, &PlayerAccountStorage::OnNoUserStep);
    Listen(GameEvents::sCreateAccount, this, &PlayerAccountStorage::OnCreateAccountStep);
    Listen(GameEvents::sExistUser, this, &PlayerAccountStorage::OnExistUserStep);
    Listen(GameEvents::sLoadFinish, this, &PlayerAccountStorage::OnLoadFinishStep);
    Listen(GameEvents::LoginError, this, &PlayerAccountStorage::OnLoginError);
}

void PlayerAccountStorage::OnDestroy() { UnlistenAll(); }

void PlayerAccountStorage::Await(std::string step) {
    m_awaitedStep = std::move(step);
    // Earlier watchers are not cancelled; they are outdated by the counter. If the key exchange
    // starts watcher 1 and the challenge watcher 2, the first wakes, finds 1 != 2 and ends
    // silently.
    StartCoroutine(WatchStep(++m_stepGeneration, StepDeadline));
}

void PlayerAccountStorage::StopAwaiting() {
    m_awaitedStep.clear();
    // Raising the counter without starting a watcher leaves the pending one with an old number, so
    // it does nothing when it wakes.
    ++m_stepGeneration;
}

engine::Routine PlayerAccountStorage::WatchStep(std::uint64_t generation, float seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    if (generation != m_stepGeneration) co_return;
    // Taken out first because StopAwaiting clears the member, and the log line below still needs
    // the name.
    const std::string step = std::move(m_awaitedStep);
    StopAwaiting();
    engine::Debug::LogError("sign-in stopped: the " + step + " step had no answer within " +
                            engine::Json::FloatText(seconds) + " s");
    EventHelper::Emit(GameEvents::LoginError, std::string(c_networkError));
}

void PlayerAccountStorage::OnConnectedStep() { Await("game login"); }
void PlayerAccountStorage::OnNoUserStep() { Await("account creation"); }

void PlayerAccountStorage::OnCreateAccountStep(CreateAccountProtocol* msg) {
    // Result 1 ends the sign-in here, so no further answer is due. Other results lead on to the
    // player data, which gets a fresh deadline.
    if (msg->result == 1)
        StopAwaiting();  // refused with a notice
    else
        Await("player data");
}

void PlayerAccountStorage::OnExistUserStep(ExistUserProtocol* msg) {
    if (msg->nStatus == 2)
        StopAwaiting();  // refused with a notice
    else
        Await("player data");
}

// The loaded player data is the last answer of the sign-in, so no new wait follows.
void PlayerAccountStorage::OnLoadFinishStep(LoadFinishProtocol*) { StopAwaiting(); }
void PlayerAccountStorage::OnLoginError(std::string) { StopAwaiting(); }
