/*
 * Keeps one secret per player id in a map, with a mutex taken around each access so that servers
 * on different threads can share it.
 */
#include "support/peers/GameServerSecrets.h"

namespace peers {

void GameSecretRegistry::Set(std::int64_t playerId, const GameFrameKey& secret) {
    std::lock_guard lock(m_mutex);
    m_secrets[playerId] = secret;
}

// The secret is copied while the lock is held, so a later Set or Forget cannot change the caller's
// value.
std::optional<GameFrameKey> GameSecretRegistry::Get(std::int64_t playerId) const {
    std::lock_guard lock(m_mutex);
    auto it = m_secrets.find(playerId);
    if (it == m_secrets.end()) return std::nullopt;
    return it->second;
}

void GameSecretRegistry::Forget(std::int64_t playerId) {
    std::lock_guard lock(m_mutex);
    m_secrets.erase(playerId);
}

std::function<void(std::int64_t, const GameFrameKey&)> GameSecretRegistry::Recorder() {
    return [this](std::int64_t playerId, const GameFrameKey& secret) { Set(playerId, secret); };
}

}  // namespace peers
