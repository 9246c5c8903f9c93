#pragma once
// Shared in-process registry of the secrets players agreed with the account
// server, keyed by player id (the role id of the game login). The account
// server fills it (Recorder as its onLogin hook), the game server reads it
// when a "_login" frame names the player.
//
// Thread: every member may be called from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "support/peers/GameServerTypes.h"

namespace peers {

class GameSecretRegistry {
public:
    void Set(std::int64_t playerId, const GameFrameKey& secret);
    std::optional<GameFrameKey> Get(std::int64_t playerId) const;
    void Forget(std::int64_t playerId);

    // A hook that records each login, for AccountServerOptions::onLogin. The
    // registry must outlive the server that calls it.
    std::function<void(std::int64_t, const GameFrameKey&)> Recorder();

private:
    mutable std::mutex m_mutex;
    std::map<std::int64_t, GameFrameKey> m_secrets;
};

}  // namespace peers
