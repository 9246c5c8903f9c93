#pragma once
// Plain types of the local account server: action codes and reply states of
// the account protocol, the scripted faults, the options, and what tests can
// inspect afterwards. No secret or password is kept in any of the records.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace peers {

// The 16-byte shared secret agreed with one client; the client's frame key on
// the game connection after its "_login".
using AccountSecret = std::array<std::uint8_t, 16>;

// Request actions.
namespace account_action {
constexpr int Unknown = 0;
constexpr int Login = 1;
constexpr int Create = 2;  // defined by the protocol, never sent; answered 400
constexpr int GuestLogin = 3;
constexpr int CKey = 4;
constexpr int Challenge = 5;
}  // namespace account_action

// Reply states.
namespace account_state {
constexpr int Success = 0;
constexpr int ErrorAccountOrPassword = 1;
constexpr int AccountExist = 2;
constexpr int NicknameExist = 3;
constexpr int NicknameError = 4;
constexpr int ErrorChallenge = 5;
}  // namespace account_state

enum class AccountFault {
    Refuse,   // answer with `state` at once, the request is not processed
    Busy,     // HTTP 503, no JSON
    Delay,    // process normally, hold the reply for `delay`
    Close,    // read the request, close the connection without a reply
    NotJson,  // HTTP 200 with a body that is not JSON
    Patch,    // process normally, then replace the reply members in `patch`
};

// One scripted fault: applies to the next `times` requests of `action`.
struct AccountScript {
    int action = 0;  // 0: any action
    AccountFault fault = AccountFault::Refuse;
    int state = account_state::ErrorAccountOrPassword;  // Refuse
    std::chrono::milliseconds delay{0};                 // Delay
    nlohmann::json patch = nlohmann::json::object();     // Patch
    int times = 1;  // -1: every matching request

    static AccountScript Refuse(int action, int state, int times = 1);
    static AccountScript BadChallenge(int times = 1);   // action 5 refused with state 5
    static AccountScript WrongPassword(int times = 1);  // action 1 refused with state 1
    static AccountScript UnknownAccount(int times = 1); // action 1 refused with state 1
    static AccountScript Busy(int action = 0, int times = 1);
    static AccountScript Delay(int action, std::chrono::milliseconds delay, int times = 1);
    static AccountScript Close(int action = 0, int times = 1);
    static AccountScript NotJson(int action = 0, int times = 1);
    static AccountScript Patch(int action, nlohmann::json patch, int times = 1);
};

// An account known before the first request. playerId 0 takes the next id.
struct AccountSeed {
    std::string account;
    std::string password;
    std::string nick;
    std::int64_t playerId = 0;
};

// One row of the account table, without its password.
struct AccountInfo {
    std::int64_t playerId = 0;  // the role id the client logs in with on the game server
    std::string account;
    std::string nick;
    bool guest = false;
};

// What one request carried and how it was answered.
struct AccountRequest {
    std::string method;
    std::string target;
    std::string contentType;
    std::vector<std::string> fields;  // body member names in their order
    nlohmann::ordered_json body;      // as received, "password" withheld (stars of its length)
    int action = 0;
    std::string account;  // decrypted account name (action 1), when it decrypted
    int httpStatus = 0;   // 0: no reply (closed)
    int state = -1;       // reply state; -1 when the reply was not protocol JSON
    std::string note;     // why a request was refused, for test diagnosis
};

struct AccountServerStats {
    int connections = 0;
    int requests = 0;
    std::map<int, int> byAction;  // requests per action code (well-formed bodies only)
    int refusals = 0;             // replies with a state other than 0, HTTP errors, closes
    int challengesPassed = 0;
    int logins = 0;  // successful actions 1 and 3
    int accountsCreated = 0;
};

struct AccountServerOptions {
    std::uint16_t port = 0;  // 0: an ephemeral port (see AccountServer::Port)
    // Handed out in every login reply as `serverUrl` (host, colon, port).
    std::string gameServerAddress = "127.0.0.1:18081";
    // Action 1 for an account not in the table creates it (the game signs in
    // with the login platform's user id and an empty password); false refuses
    // it with state 1.
    bool createUnknownAccounts = true;
    std::string newNickPrefix = "player";  // new nick = prefix + player id
    std::int64_t firstPlayerId = 10001;
    std::vector<AccountSeed> accounts;
    std::vector<AccountScript> script;
    // After each successful login; runs on the server's thread. A game server
    // takes the player's frame key from here.
    std::function<void(std::int64_t playerId, const AccountSecret& secret)> onLogin;
    // One line per request and event; never a secret, credential or body.
    std::function<void(const std::string& line)> log;
};

}  // namespace peers
