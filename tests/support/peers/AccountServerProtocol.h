#pragma once
// The account server's protocol without its transport: one HTTP request in,
// one reply (or a close) out. Holds the key-exchange sessions keyed by their
// challenge, the account table, the scripted faults and the records tests read.
// Thread-safe: every member locks; the login hook runs unlocked on the
// calling thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/peers/AccountServerCrypto.h"
#include "support/peers/AccountServerTypes.h"

namespace peers {

struct AccountHttpRequest {
    std::string method;
    std::string target;
    std::string contentType;
    std::string body;
};

struct AccountHttpReply {
    bool close = false;  // close the connection without replying
    int status = 200;
    std::string contentType = "application/json;charset=utf-8";
    std::string body;
    std::chrono::milliseconds delay{0};
};

class AccountServerProtocol {
public:
    explicit AccountServerProtocol(AccountServerOptions options);

    AccountHttpReply Handle(const AccountHttpRequest& request);
    // Transport events: a connection accepted; a request the HTTP layer refused
    // before it reached Handle (too large, not HTTP).
    void NoteConnection();
    void NoteTransportRefusal(int status, const std::string& why);

    void Script(AccountScript script);
    void ClearScript();
    void SetGameServerAddress(std::string address);
    std::int64_t AddAccount(const AccountSeed& seed);

    std::vector<AccountInfo> Accounts() const;
    std::optional<AccountInfo> FindAccount(const std::string& account) const;
    std::optional<AccountSecret> SecretOf(std::int64_t playerId) const;
    AccountServerStats Stats() const;
    std::vector<AccountRequest> Requests() const;

    void Log(const std::string& line) const;

private:
    struct Msg;
    struct Session {
        AccountSecret secret{};
        bool challenged = false;
    };
    struct Account {
        AccountInfo info;
        account_crypto::PasswordHash password;
    };
    struct Login {
        std::int64_t playerId = 0;
        AccountSecret secret{};
    };

    // All below run with m_mutex held.
    std::optional<AccountScript> TakeScript(int action);
    nlohmann::ordered_json Reply(const Msg& request, int state) const;
    nlohmann::ordered_json Process(const Msg& request, AccountRequest& record, std::optional<Login>& login);
    nlohmann::ordered_json KeyExchange(const Msg& request, AccountRequest& record);
    nlohmann::ordered_json CheckChallenge(const Msg& request, AccountRequest& record);
    nlohmann::ordered_json LogIn(const Msg& request, AccountRequest& record, std::optional<Login>& login);
    nlohmann::ordered_json GuestLogIn(const Msg& request, AccountRequest& record, std::optional<Login>& login);
    nlohmann::ordered_json LoginReply(const Msg& request, const Session& session, const AccountInfo& info,
                                      const std::string& account, const std::string& password);
    Account& CreateAccount(const std::string& account, const std::string& password, const std::string& nick,
                           std::int64_t playerId, bool guest);
    void Record(AccountRequest record);

    mutable std::mutex m_mutex;
    AccountServerOptions m_options;
    std::map<std::int64_t, Session> m_sessions;  // by challenge
    std::deque<std::int64_t> m_sessionOrder;     // oldest first, for the cap
    std::map<std::string, Account> m_accounts;   // by account name
    std::map<std::int64_t, AccountSecret> m_secrets;  // last login's secret by player id
    std::int64_t m_nextPlayerId = 0;
    std::vector<AccountRequest> m_requests;
    AccountServerStats m_stats;
};

}  // namespace peers
