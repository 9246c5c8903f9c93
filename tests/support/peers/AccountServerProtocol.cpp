/*
 * Answers the account protocol's JSON requests: Handle parses and records a request, takes at most
 * one scripted fault, and lets Process pick the step unless the fault replaces it. A login takes
 * three requests tied together by the challenge number: KeyExchange opens a session under it,
 * CheckChallenge marks the session as passed, and LogIn or GuestLogIn uses it up through
 * LoginReply. The agreed secret then stays in m_secrets under the player id. One mutex guards this
 * state; the helpers below Handle and AddAccount expect it to be held, while logging and the login
 * callback run after its release.
 */
#include "support/peers/AccountServerProtocol.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <openssl/crypto.h>

namespace peers {

namespace crypto = account_crypto;
using nlohmann::ordered_json;

namespace {

// Bounds the sessions that were opened but not used up; KeyExchange drops the oldest when the
// bound is reached.
constexpr std::size_t kMaxSessions = 4096;
constexpr std::size_t kMaxRecords = 1000;

// Marks a fault in the client's fields. Handle turns it into a 400, whereas exceptions from
// Process become a 500.
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing member leaves out at its default, but a present member of the wrong type is an error,
// null and 1.0 included.
void ReadField(const ordered_json& j, const char* name, int& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_number_integer()) throw BadRequest(std::string("\"") + name + "\" is not an integer");
    // The JSON library keeps non-negative numbers as unsigned and negative ones as signed, so each
    // kind is compared in its own type. 3000000000 is above 2147483647 and is refused instead of
    // being cut down by the cast.
    if (it->is_number_unsigned() ? it->get<std::uint64_t>() > std::numeric_limits<int>::max()
                                 : (it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                    it->get<std::int64_t>() > std::numeric_limits<int>::max()))
        throw BadRequest(std::string("\"") + name + "\" is out of range");
    out = static_cast<int>(it->get<std::int64_t>());
}

void ReadField(const ordered_json& j, const char* name, std::int64_t& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_number_integer()) throw BadRequest(std::string("\"") + name + "\" is not an integer");
    // An unsigned value of 2^63 or more would turn negative in the conversion below. Negative
    // input already fits and needs no test.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        throw BadRequest(std::string("\"") + name + "\" is out of range");
    out = it->get<std::int64_t>();
}

void ReadField(const ordered_json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_string()) throw BadRequest(std::string("\"") + name + "\" is not a string");
    out = it->get<std::string>();
}

// Writes compact text. Bytes that are not valid UTF-8 are replaced by U+FFFD, where the default
// handler would throw in the middle of building a reply.
std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// Handle checks this before Process, whose default branch therefore sees nothing but GuestLogin.
bool IsProtocolAction(int action) {
    return action == account_action::Login || action == account_action::GuestLogin ||
           action == account_action::CKey || action == account_action::Challenge;
}

}  // namespace

// One request with typed fields. The initial values stand for members the client left out, so a
// missing server counts as 1 and a missing challenge as 0.
struct AccountServerProtocol::Msg {
    int action = 0;
    std::string key;
    std::int64_t challenge = 0;
    std::string strChallenge;
    std::string account;
    int server = 1;
    std::string password;
    std::string nickname;
    int state = 0;
    std::string playerId;
    std::string serverUrl;

    // Members it does not know are ignored. The first bad one throws, and the caller's Msg then
    // keeps its defaults because the assignment never happens.
    static Msg From(const ordered_json& j) {
        Msg m;
        ReadField(j, "action", m.action);
        ReadField(j, "key", m.key);
        ReadField(j, "challenge", m.challenge);
        ReadField(j, "strChallenge", m.strChallenge);
        ReadField(j, "account", m.account);
        ReadField(j, "server", m.server);
        ReadField(j, "password", m.password);
        ReadField(j, "nickname", m.nickname);
        ReadField(j, "state", m.state);
        ReadField(j, "playerId", m.playerId);
        ReadField(j, "serverUrl", m.serverUrl);
        return m;
    }
};

// ---- Scripted faults

AccountScript AccountScript::Refuse(int action, int state, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::Refuse;
    s.state = state;
    s.times = times;
    return s;
}
AccountScript AccountScript::BadChallenge(int times) {
    return Refuse(account_action::Challenge, account_state::ErrorChallenge, times);
}
// Builds the same script as UnknownAccount, just as LogIn answers both cases with one state: a
// client cannot tell them apart by the reply.
AccountScript AccountScript::WrongPassword(int times) {
    return Refuse(account_action::Login, account_state::ErrorAccountOrPassword, times);
}
AccountScript AccountScript::UnknownAccount(int times) {
    return Refuse(account_action::Login, account_state::ErrorAccountOrPassword, times);
}
AccountScript AccountScript::Busy(int action, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::Busy;
    s.times = times;
    return s;
}
AccountScript AccountScript::Delay(int action, std::chrono::milliseconds delay, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::Delay;
    s.delay = delay;
    s.times = times;
    return s;
}
AccountScript AccountScript::Close(int action, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::Close;
    s.times = times;
    return s;
}
AccountScript AccountScript::NotJson(int action, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::NotJson;
    s.times = times;
    return s;
}
AccountScript AccountScript::Patch(int action, nlohmann::json patch, int times) {
    AccountScript s;
    s.action = action;
    s.fault = AccountFault::Patch;
    s.patch = std::move(patch);
    s.times = times;
    return s;
}

// ---- Set-up and inspection

AccountServerProtocol::AccountServerProtocol(AccountServerOptions options) : m_options(std::move(options)) {
    // Must be set before the seeds are added, because a seed with player id 0 takes its number
    // from here. A seed with an empty or repeated name makes the constructor throw.
    m_nextPlayerId = m_options.firstPlayerId;
    for (const auto& seed : m_options.accounts) AddAccount(seed);
}

// Reads m_options.log without the mutex; it is not changed after construction. The callers here
// release the lock first, so the sink may call back into the server.
void AccountServerProtocol::Log(const std::string& line) const {
    if (m_options.log) m_options.log("account server: " + line);
}

void AccountServerProtocol::NoteConnection() {
    std::lock_guard lock(m_mutex);
    ++m_stats.connections;
}

// Counts and records a request that got no regular answer from Handle, such as malformed HTTP or a
// body over the limit, so that it still shows up in Stats and Requests.
void AccountServerProtocol::NoteTransportRefusal(int status, const std::string& why) {
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.requests;
        ++m_stats.refusals;
        AccountRequest record;
        record.httpStatus = status;
        record.note = why;
        Record(std::move(record));
    }
    Log("refused a request (" + why + ") -> HTTP " + std::to_string(status));
}

void AccountServerProtocol::Script(AccountScript script) {
    std::lock_guard lock(m_mutex);
    m_options.script.push_back(std::move(script));
}

void AccountServerProtocol::ClearScript() {
    std::lock_guard lock(m_mutex);
    m_options.script.clear();
}

void AccountServerProtocol::SetGameServerAddress(std::string address) {
    std::lock_guard lock(m_mutex);
    m_options.gameServerAddress = std::move(address);
}

std::int64_t AccountServerProtocol::AddAccount(const AccountSeed& seed) {
    std::lock_guard lock(m_mutex);
    if (seed.account.empty()) throw std::invalid_argument("account server: an account needs a name");
    if (m_accounts.count(seed.account)) throw std::invalid_argument("account server: account already exists");
    return CreateAccount(seed.account, seed.password, seed.nick, seed.playerId, false).info.playerId;
}

std::vector<AccountInfo> AccountServerProtocol::Accounts() const {
    std::lock_guard lock(m_mutex);
    std::vector<AccountInfo> out;
    for (const auto& [name, account] : m_accounts) out.push_back(account.info);
    // The table is looked up by name, so the order by player id has to be made here.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.playerId < b.playerId; });
    return out;
}

std::optional<AccountInfo> AccountServerProtocol::FindAccount(const std::string& account) const {
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(account);
    if (it == m_accounts.end()) return std::nullopt;
    return it->second.info;
}

// Filled by LoginReply and independent of the session, so the secret can still be read after the
// challenge is used up. A player who has not logged in yields nullopt.
std::optional<AccountSecret> AccountServerProtocol::SecretOf(std::int64_t playerId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_secrets.find(playerId);
    if (it == m_secrets.end()) return std::nullopt;
    return it->second;
}

AccountServerStats AccountServerProtocol::Stats() const {
    std::lock_guard lock(m_mutex);
    return m_stats;
}

std::vector<AccountRequest> AccountServerProtocol::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void AccountServerProtocol::Record(AccountRequest record) {
    // Drops the oldest record first, so the list stays in order of arrival and holds at most 1000
    // entries.
    if (m_requests.size() >= kMaxRecords) m_requests.erase(m_requests.begin());
    m_requests.push_back(std::move(record));
}

// The caller must have checked that the name is free; an existing entry would be overwritten.
// Player id 0 asks for the next free number, while a negative or taken id throws before the table
// is touched.
AccountServerProtocol::Account& AccountServerProtocol::CreateAccount(const std::string& account,
                                                                     const std::string& password,
                                                                     const std::string& nick, std::int64_t playerId,
                                                                     bool guest) {
    // Scans all accounts, since the table is keyed by name and not by player id.
    auto used = [this](std::int64_t id) {
        return std::any_of(m_accounts.begin(), m_accounts.end(),
                           [id](const auto& entry) { return entry.second.info.playerId == id; });
    };
    if (playerId == 0) {
        while (used(m_nextPlayerId)) ++m_nextPlayerId;
        // Numbers taken by seeds are skipped: with m_nextPlayerId at 5 and a seeded player 5, the
        // new account gets 6 and the counter moves on to 7.
        playerId = m_nextPlayerId++;
    } else if (playerId < 0 || used(playerId)) {
        throw std::invalid_argument("account server: player id " + std::to_string(playerId) + " is not free");
    }
    Account& a = m_accounts[account];
    a.info.playerId = playerId;
    a.info.account = account;
    // An empty nick is replaced by the prefix plus the player id, so the id must be settled before
    // this point.
    a.info.nick = nick.empty() ? m_options.newNickPrefix + std::to_string(playerId) : nick;
    a.info.guest = guest;
    a.password = crypto::HashPassword(password);
    return a;
}

// Returns the first script that fits and uses up one of its turns. Action 0 fits any request, and
// a negative count never runs out.
std::optional<AccountScript> AccountServerProtocol::TakeScript(int action) {
    for (auto it = m_options.script.begin(); it != m_options.script.end(); ++it) {
        if (it->times == 0 || (it->action != 0 && it->action != action)) continue;
        // Copied before the erase below, which would invalidate the entry. A script with times 2
        // drops to 1 on the first match and is removed on the second.
        AccountScript taken = *it;
        if (it->times > 0 && --it->times == 0) m_options.script.erase(it);
        return taken;
    }
    return std::nullopt;
}

// ---- Requests

AccountHttpReply AccountServerProtocol::Handle(const AccountHttpRequest& request) {
    AccountHttpReply reply;
    std::optional<Login> login;
    std::string logLine;
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.requests;
        AccountRequest record;
        record.method = request.method;
        record.target = request.target;
        record.contentType = request.contentType;

        // Sets up a plain-text error. It also moves reply.status away from 200, which the steps
        // below read as a sign that the request has already been answered.
        auto httpError = [&](int status, const std::string& why) {
            reply.status = status;
            reply.contentType = "text/plain";
            reply.body = why + "\n";
            record.note = why;
        };

        std::optional<AccountScript> script;
        std::optional<ordered_json> answer;
        Msg msg;
        if (request.method != "POST") {
            httpError(405, "only POST is served");
        } else {
            ordered_json body;
            try {
                body = ordered_json::parse(request.body);
            } catch (const std::exception&) {
                // Text that does not parse becomes null, which fails the object test below. It
                // gets the same 400 as valid JSON of another type, such as an array.
                body = ordered_json();
            }
            if (!body.is_object()) {
                httpError(400, "body is not a JSON object");
            } else {
                // Names are stored in the order the client sent them and before validation, so a
                // request refused for a bad field can still be inspected.
                for (const auto& item : body.items()) record.fields.push_back(item.key());
                record.body = body;
                // Masks the password in the record, keeping its length: "abcd" becomes "****".
                // Msg::From reads the separate body, so the login still sees the real text.
                if (auto pw = record.body.find("password"); pw != record.body.end() && pw->is_string())
                    *pw = std::string(pw->get_ref<const std::string&>().size(), '*');
                try {
                    msg = Msg::From(body);
                    record.action = msg.action;
                    // Counted before the action is checked, so unknown actions have counters too.
                    // A request with a badly typed field does not get this far.
                    ++m_stats.byAction[msg.action];
                    if (!IsProtocolAction(msg.action))
                        httpError(400, "unknown action " + std::to_string(msg.action));
                    else
                        script = TakeScript(msg.action);
                } catch (const BadRequest& e) {
                    httpError(400, e.what());
                }
            }
        }

        // Shared by the plain path and by the Delay and Patch faults. login is assigned as the
        // last step of a successful login, so a failure in Process leaves it empty.
        auto process = [&] {
            try {
                answer = Process(msg, record, login);
            } catch (const std::exception& e) {
                httpError(500, std::string("server fault: ") + e.what());
            }
        };
        if (reply.status == 200 && !script) {
            process();
        } else if (reply.status == 200) {
            switch (script->fault) {
            case AccountFault::Refuse:
                // Process is skipped, so the session stays as it was and the client can repeat the
                // same step once the script has run out.
                answer = Reply(msg, script->state);
                record.note = "scripted refusal";
                break;
            case AccountFault::Busy: httpError(503, "server busy"); break;
            case AccountFault::Close:
                reply.close = true;
                record.note = "scripted close";
                break;
            case AccountFault::NotJson:
                // The status stays 200, so the client's JSON parser has to catch this fault and
                // not its status check.
                reply.contentType = "text/html";
                reply.body = "<html><body>502 Bad Gateway</body></html>";
                record.note = "scripted reply that is not JSON";
                break;
            case AccountFault::Delay:
                // The request takes full effect now and just the reply is held back. A delayed
                // login is thus already visible in SecretOf while the client waits.
                process();
                reply.delay = script->delay;
                break;
            case AccountFault::Patch:
                // The request is processed as usual and then the answer is altered, so a patched
                // login still uses up its challenge. Members are replaced whole at the top level,
                // and new names are added.
                process();
                if (answer)
                    for (const auto& item : script->patch.items()) (*answer)[item.key()] = item.value();
                break;
            }
        }

        if (answer) {
            reply.body = Dump(*answer);
            auto st = answer->find("state");
            // Taken after patching, so the record shows what the client receives. -1 stands for a
            // state that is absent or not an integer.
            record.state = st != answer->end() && st->is_number_integer() ? st->get<int>() : -1;
        }
        // 0 means that no HTTP status was sent at all.
        record.httpStatus = reply.close ? 0 : reply.status;
        // Anything but a 200 carrying the Success state counts as refused, scripted faults
        // included. A delayed success does not.
        bool refused = reply.close || reply.status != 200 || !answer || record.state != account_state::Success;
        if (refused) ++m_stats.refusals;

        logLine = "action " + std::to_string(record.action) + " -> ";
        if (reply.close)
            logLine += "closed";
        else if (reply.status != 200)
            logLine += "HTTP " + std::to_string(reply.status);
        else if (!answer)
            logLine += "not JSON";
        else
            logLine += "state " + std::to_string(record.state);
        if (!record.note.empty()) logLine += " (" + record.note + ")";
        if (login) logLine += ", player " + std::to_string(login->playerId) + " logged in";
        Record(std::move(record));
    }
    Log(logLine);
    // Runs before the reply is returned for sending, so a game server told here knows the secret
    // before the client can connect with it. The mutex is free, so the callback may call SecretOf.
    if (login && m_options.onLogin) m_options.onLogin(login->playerId, login->secret);
    // Wipes this local copy; m_secrets keeps its own.
    if (login) OPENSSL_cleanse(login->secret.data(), login->secret.size());
    return reply;
}

// Gives the common frame that the other steps fill in. The challenge is echoed from the request,
// and KeyExchange overwrites it with the new one.
ordered_json AccountServerProtocol::Reply(const Msg& request, int state) const {
    // Every member of the record, in the record's order.
    ordered_json j = ordered_json::object();
    j["action"] = request.action;
    j["key"] = "";
    j["challenge"] = request.challenge;
    j["strChallenge"] = "";
    j["account"] = "";
    j["server"] = 1;
    j["password"] = "";
    j["nickname"] = "";
    j["state"] = state;
    j["playerId"] = "";
    j["serverUrl"] = "";
    return j;
}

ordered_json AccountServerProtocol::Process(const Msg& request, AccountRequest& record, std::optional<Login>& login) {
    switch (request.action) {
    case account_action::CKey: return KeyExchange(request, record);
    case account_action::Challenge: return CheckChallenge(request, record);
    case account_action::Login: return LogIn(request, record, login);
    default: return GuestLogIn(request, record, login);
    }
}

ordered_json AccountServerProtocol::KeyExchange(const Msg& request, AccountRequest& record) {
    auto key = crypto::Base64Decode(request.key);
    // The key type holds exactly 16 bytes and the copy below relies on that. Sixteen bytes are 24
    // characters of Base64, the last two of them "=".
    if (!key || key->size() != 16) {
        record.note = "client key is not 16 bytes of Base64";
        return Reply(request, account_state::ErrorChallenge);
    }
    crypto::Key clientPublic{};
    std::copy(key->begin(), key->end(), clientPublic.begin());
    if (!crypto::IsValidPublicKey(clientPublic)) {
        record.note = "client key is outside [2, P-2]";
        return Reply(request, account_state::ErrorChallenge);
    }
    auto pair = crypto::GenerateKeyPair();
    Session session;
    session.secret = crypto::ComputeSecret(pair.privateKey, clientPublic);
    // Once the secret is computed the private key has no further use, and the reply needs the
    // public half alone.
    OPENSSL_cleanse(pair.privateKey.data(), pair.privateKey.size());

    std::int64_t challenge;
    // The challenge is the session's key in the table, so a number in use is drawn again;
    // otherwise it would replace another client's session.
    do challenge = crypto::RandomChallenge();
    while (m_sessions.count(challenge));
    // Oldest first. The front may name a session that has already ended; erasing it then changes
    // nothing and the loop moves on until there is room for one more.
    while (m_sessions.size() >= kMaxSessions && !m_sessionOrder.empty()) {
        m_sessions.erase(m_sessionOrder.front());
        m_sessionOrder.pop_front();
    }
    // Finished sessions leave their numbers behind in m_sessionOrder. Past 8192 entries the dead
    // ones are swept out, leaving at most 4095 live ones, so the queue cannot grow without bound.
    if (m_sessionOrder.size() > 2 * kMaxSessions)
        std::erase_if(m_sessionOrder, [this](std::int64_t c) { return !m_sessions.count(c); });
    m_sessions[challenge] = session;
    m_sessionOrder.push_back(challenge);

    ordered_json j = Reply(request, account_state::Success);
    j["key"] = crypto::Base64Encode(pair.publicKey);
    j["challenge"] = challenge;
    return j;
}

ordered_json AccountServerProtocol::CheckChallenge(const Msg& request, AccountRequest& record) {
    // Not found covers a number that was never issued, one that was used up and one that was
    // dropped for room; the reply is the same.
    auto it = m_sessions.find(request.challenge);
    if (it == m_sessions.end()) {
        record.note = "unknown challenge";
        return Reply(request, account_state::ErrorChallenge);
    }
    if (!crypto::SameText(request.strChallenge, crypto::ChallengeAnswer(request.challenge, it->second.secret))) {
        // One answer per challenge: a wrong one ends the session.
        m_sessions.erase(it);
        record.note = "wrong challenge answer";
        return Reply(request, account_state::ErrorChallenge);
    }
    // The session stays in place, because the login that follows looks it up under the same
    // challenge and requires this flag.
    it->second.challenged = true;
    ++m_stats.challengesPassed;
    return Reply(request, account_state::Success);
}

ordered_json AccountServerProtocol::LogIn(const Msg& request, AccountRequest& record, std::optional<Login>& login) {
    auto it = m_sessions.find(request.challenge);
    if (it == m_sessions.end() || !it->second.challenged) {
        record.note = "challenge not passed";
        return Reply(request, account_state::ErrorChallenge);
    }
    // A copy, not a reference: LoginReply erases the map entry and still reads the secret
    // afterwards.
    const Session session = it->second;
    auto account = crypto::DesDecrypt(request.account, session.secret);
    auto password = crypto::DesDecrypt(request.password, session.secret);
    // A wrong secret usually fails on the padding but can pass it by chance, so the text is also
    // checked for UTF-8 before it is used as a name and put into JSON.
    if (!account || !password || !crypto::IsValidUtf8(*account) || !crypto::IsValidUtf8(*password)) {
        record.note = "credentials do not decrypt to UTF-8 text";
        return Reply(request, account_state::ErrorAccountOrPassword);
    }
    record.account = *account;
    // Without this test an empty name could create an account when createUnknownAccounts is set.
    if (account->empty()) {
        record.note = "empty account";
        return Reply(request, account_state::ErrorAccountOrPassword);
    }
    auto found = m_accounts.find(*account);
    const Account* a = nullptr;
    if (found != m_accounts.end()) {
        // The session is kept after a wrong password, so the client may try again under the same
        // challenge without a new key exchange.
        if (!crypto::CheckPassword(found->second.password, *password)) {
            record.note = "wrong password";
            return Reply(request, account_state::ErrorAccountOrPassword);
        }
        a = &found->second;
    } else if (m_options.createUnknownAccounts) {
        // The first login with an unknown name fixes its password. The empty nick and id 0 make
        // CreateAccount choose both.
        a = &CreateAccount(*account, *password, "", 0, false);
        ++m_stats.accountsCreated;
        record.note = "account created";
    } else {
        record.note = "unknown account";
        return Reply(request, account_state::ErrorAccountOrPassword);
    }
    ordered_json j = LoginReply(request, session, a->info, *account, *password);
    OPENSSL_cleanse(password->data(), password->size());
    // Signals the login to Handle, and comes last so that a failure while building the reply
    // reports none.
    login = Login{a->info.playerId, session.secret};
    return j;
}

ordered_json AccountServerProtocol::GuestLogIn(const Msg& request, AccountRequest& record,
                                               std::optional<Login>& login) {
    auto it = m_sessions.find(request.challenge);
    if (it == m_sessions.end() || !it->second.challenged) {
        record.note = "challenge not passed";
        return Reply(request, account_state::ErrorChallenge);
    }
    const Session session = it->second;
    std::string name;
    // Six random bytes give 12 hex digits after the prefix. A name already in the table is drawn
    // again, since CreateAccount would overwrite it.
    do name = "guest-" + crypto::RandomHex(6);
    while (m_accounts.count(name));
    // The table keeps just a hash, so this login's reply is where the client learns the password.
    // With it the guest can come back later through the ordinary LogIn.
    std::string password = crypto::RandomHex(16);
    const Account& a = CreateAccount(name, password, "", 0, true);
    ++m_stats.accountsCreated;
    record.account = name;
    record.note = "guest account created";
    ordered_json j = LoginReply(request, session, a.info, name, password);
    OPENSSL_cleanse(password.data(), password.size());
    login = Login{a.info.playerId, session.secret};
    return j;
}

// Completes both kinds of login. session must not refer to the entry in m_sessions, because that
// entry is erased before the secret is stored.
ordered_json AccountServerProtocol::LoginReply(const Msg& request, const Session& session, const AccountInfo& info,
                                               const std::string& account, const std::string& password) {
    ordered_json j = Reply(request, account_state::Success);
    j["account"] = crypto::DesEncrypt(account, session.secret);
    j["password"] = crypto::DesEncrypt(password, session.secret);
    j["nickname"] = crypto::DesEncrypt(info.nick, session.secret);
    // The player id and the server address are Base64 text without encryption, unlike the three
    // fields above: player 7 is sent as "Nw==".
    j["playerId"] = crypto::Base64Encode(std::to_string(info.playerId));
    j["serverUrl"] = crypto::Base64Encode(m_options.gameServerAddress);
    // The challenge is used up; the secret stays for the game server.
    m_sessions.erase(request.challenge);
    // A later login of the same player replaces the secret, so SecretOf returns the latest one.
    m_secrets[info.playerId] = session.secret;
    ++m_stats.logins;
    return j;
}

}  // namespace peers
