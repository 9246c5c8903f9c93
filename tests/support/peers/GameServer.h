#pragma once
// A real local game server: WebSocket on 127.0.0.1 speaking the game's framed,
// scrambled text protocol. Requests are unscrambled with the connection's
// frame key (zeros until the "_login" frame, then the secret the player
// agreed with the account server, looked up in a GameSecretRegistry); every
// answer goes out as scrambled push frames. It plays login, account creation,
// load finish, excavation, promotion, hall extension, idle-income settlement,
// tasks and mail from a scripted state (GameServerWorld), and pushes whatever
// a test asks for (floods, malformed frames, unknown ids).
//
// A "_login" naming a player whose secret is unknown is refused: the
// connection is closed, since the secret is the only proof of that login.
//
// Thread: runs on its own I/O thread from construction to destruction; every
// public member may be called from any thread. Pushes are queued to the I/O
// thread and leave in call order.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/peers/GameServerTypes.h"

namespace peers {

class GameSecretRegistry;

class GameServer {
public:
    // Listens before it returns; throws std::runtime_error when the port
    // cannot be bound.
    explicit GameServer(GameServerOptions options = {});
    // Stops at once; open connections are dropped.
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    std::uint16_t Port() const;
    std::string Address() const;  // "127.0.0.1:<port>", the form of GameServerAddress
    std::string Url() const;      // "ws://127.0.0.1:<port>"
    GameSecretRegistry& Secrets() const;

    // ---- Pushes on test demand (roleId 0: every open connection; otherwise
    // the connections logged in as that role). Each frame is scrambled with
    // the connection's key of the moment.
    void Push(const std::string& id, const nlohmann::ordered_json& params, std::int64_t roleId = 0);
    // `params` exactly as given (may be bad JSON); absent: no parameter element.
    void PushText(const std::string& id, std::optional<std::string> params, std::int64_t roleId = 0);
    // Any bytes as one frame; scrambled with the connection's key when asked.
    void PushRaw(std::vector<std::uint8_t> bytes, bool scramble, std::int64_t roleId = 0);
    // `count` "sServerTimestamp" frames in a row, times now, now + 1, ...
    void PushTimestampFlood(int count, std::int64_t roleId = 0);
    // Closes every connection from the server side (normal close code).
    void CloseConnections();

    // ---- Scripted state
    void Script(GameScript script);
    void ClearScript();
    std::uint32_t Now() const;
    // Moves the clock; with `tell`, every logged-in client gets the changes
    // that time brought (a finished extension) and an "sServerTimestamp".
    void AdvanceClock(std::uint32_t seconds, bool tell = true);
    void AddPlayer(GamePlayer player);
    std::optional<GamePlayer> Player(std::int64_t roleId) const;
    std::vector<GamePlayer> Players() const;
    bool EditPlayer(std::int64_t roleId, const std::function<void(GamePlayer&)>& edit);
    std::vector<int> PreviewExcavate(std::int64_t roleId, int times) const;
    const GameRules& Rules() const;

    // ---- Inspection
    std::vector<GameRequest> Requests() const;     // in arrival order
    std::vector<std::string> RequestTexts() const; // the unscrambled texts, malformed frames left out
    std::vector<GameSent> Sent() const;            // every push frame, in send order
    int OpenConnections() const;
    int ConnectionsAccepted() const;
    // Wait until the count is reached (true) or the time-out passes (false).
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool WaitForSent(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool WaitForConnections(int open, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Options for museum_local_servers: the given port, the wall clock, an
// "sServerTimestamp" every five seconds, one log line per request to `log`.
GameServerOptions LocalGameServerOptions(std::uint16_t port, std::shared_ptr<GameSecretRegistry> secrets,
                                         std::ostream& log);

}  // namespace peers
