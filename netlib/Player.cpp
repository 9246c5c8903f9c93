/*
 * Keeps logged-in players findable by session and by id. One map leads from session to id and the
 * other from id to player, and both change together under one lock. A player's playerID is its
 * key, so it must not change while the player is in the table.
 */
#include "netlib/Player.h"

#include <stdexcept>

#include "netlib/Session.h"

namespace SimpleNetManager {

std::string Player::ToString() const {
    return "Player:" + playerID + " " + (m_session ? m_session->ToString() : std::string());
}

// Both checks come before the first write, so a throw leaves the two maps unchanged.
void PlayerManager::AddPlayer(const std::shared_ptr<Player>& player) {
    if (!player) throw std::invalid_argument("player is null");
    std::lock_guard lock(m_lock);
    const SimpleNetCore::Session* s = player->session().get();
    if (m_connect2PlayerIDs.count(s)) throw std::invalid_argument("the session already has a player");
    if (m_players.count(player->playerID)) throw std::invalid_argument("player id already present: " + player->playerID);
    m_connect2PlayerIDs[s] = player->playerID;
    m_players[player->playerID] = player;
}

// Removes only entries that still belong to this player: an old object whose id has since been
// taken by a new player does not remove the new one. Null or absent players are ignored.
void PlayerManager::RemovePlayer(const std::shared_ptr<Player>& player) {
    if (!player) return;
    std::lock_guard lock(m_lock);
    auto it = m_connect2PlayerIDs.find(player->session().get());
    if (it != m_connect2PlayerIDs.end() && it->second == player->playerID) m_connect2PlayerIDs.erase(it);
    auto p = m_players.find(player->playerID);
    if (p != m_players.end() && p->second == player) m_players.erase(p);
}

bool PlayerManager::IsLogin(const SimpleNetCore::Session* session) const {
    std::lock_guard lock(m_lock);
    return m_connect2PlayerIDs.count(session) != 0;
}

// Both lookups share one lock, so no removal can slip between them.
std::shared_ptr<Player> PlayerManager::GetPlayer(const SimpleNetCore::Session* session) const {
    std::lock_guard lock(m_lock);
    auto it = m_connect2PlayerIDs.find(session);
    if (it == m_connect2PlayerIDs.end()) return nullptr;
    auto p = m_players.find(it->second);
    return p == m_players.end() ? nullptr : p->second;
}

bool PlayerManager::IsLogin(const std::string& playerID) const {
    std::lock_guard lock(m_lock);
    return m_players.count(playerID) != 0;
}

std::shared_ptr<Player> PlayerManager::GetPlayer(const std::string& playerID) const {
    std::lock_guard lock(m_lock);
    auto p = m_players.find(playerID);
    return p == m_players.end() ? nullptr : p->second;
}

// Returns a copy in id order, which callers can walk without the lock while players come and go.
std::vector<std::shared_ptr<Player>> PlayerManager::GetAllPlayers() const {
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<Player>> out;
    for (const auto& [id, p] : m_players) out.push_back(p);
    return out;
}

}  // namespace SimpleNetManager
