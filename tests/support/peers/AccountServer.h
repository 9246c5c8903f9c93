#pragma once
// A real local account server: HTTP on 127.0.0.1 serving the prelogin and
// login of the account protocol (JSON bodies posted to any path).
//   action 4: takes the client's public key, answers with its own and a challenge
//   action 5: checks the HMAC answer to the challenge
//   action 1: decrypts account and password, logs in (or creates) the account
//   action 3: creates a guest account
// Login replies carry the player id and the game-server address; the secret
// of each player's last login stays available for a game server (SecretOf,
// AccountServerOptions::onLogin). Scripted faults drive a client's error paths.
//
// Thread: runs on its own I/O thread from construction to destruction; every
// public member may be called from any thread.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/peers/AccountServerTypes.h"

namespace peers {

class AccountServer {
public:
    // Listens before it returns; throws std::runtime_error when the port
    // cannot be bound.
    explicit AccountServer(AccountServerOptions options = {});
    // Stops at once: open connections are closed, delayed replies dropped.
    ~AccountServer();
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    std::uint16_t Port() const;
    std::string Url() const;  // "http://127.0.0.1:<port>/"

    // Faults for the next matching requests, applied in the order added.
    void Script(AccountScript script);
    void ClearScript();
    void SetGameServerAddress(std::string address);
    // Returns the player id; throws std::invalid_argument for a taken name or id.
    std::int64_t AddAccount(const AccountSeed& seed);

    std::vector<AccountInfo> Accounts() const;  // by player id
    std::optional<AccountInfo> FindAccount(const std::string& account) const;
    // The secret agreed at the player's last login: the frame key of its game connection.
    std::optional<AccountSecret> SecretOf(std::int64_t playerId) const;
    AccountServerStats Stats() const;
    std::vector<AccountRequest> Requests() const;  // the last 1000, oldest first
    std::optional<AccountRequest> LastRequest() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Options for museum_local_servers: the given port, `gameAddress` handed out,
// one log line per request to `log`.
AccountServerOptions LocalAccountServerOptions(std::uint16_t port, std::string gameAddress, std::ostream& log);

}  // namespace peers
