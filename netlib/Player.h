#pragma once
// A logged-in peer and the table of them. Each endpoint's dispatcher owns one
// table, so a client and a server in one process keep separate players. The
// table is locked (the remote console reads it from the log thread); a
// Player's data belongs to the main thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace SimpleNetCore {
class Session;
}

namespace SimpleNetManager {

class Player {
public:
    explicit Player(std::shared_ptr<SimpleNetCore::Session> session) : m_session(std::move(session)) {}

    const std::shared_ptr<SimpleNetCore::Session>& session() const { return m_session; }
    std::string playerID;

    // Stores data under its own type, replacing an entry of that type; null is ignored.
    template <class T>
    void AddData(std::shared_ptr<T> data) {
        if (!data) return;
        m_playerDataDic[std::type_index(typeid(*data))] = data;
    }
    // The object of exactly type T, or null.
    template <class T>
    std::shared_ptr<T> GetData() const {
        auto it = m_playerDataDic.find(std::type_index(typeid(T)));
        if (it == m_playerDataDic.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }
    // "Player:" + id + " " + session text.
    std::string ToString() const;

private:
    std::shared_ptr<SimpleNetCore::Session> m_session;
    std::map<std::type_index, std::shared_ptr<void>> m_playerDataDic;
};

class PlayerManager {
public:
    // Throws std::invalid_argument when the session or the id is present.
    void AddPlayer(const std::shared_ptr<Player>& player);
    void RemovePlayer(const std::shared_ptr<Player>& player);
    bool IsLogin(const SimpleNetCore::Session* session) const;
    bool IsLogin(const std::shared_ptr<SimpleNetCore::Session>& session) const { return IsLogin(session.get()); }
    std::shared_ptr<Player> GetPlayer(const SimpleNetCore::Session* session) const;
    std::shared_ptr<Player> GetPlayer(const std::shared_ptr<SimpleNetCore::Session>& session) const {
        return GetPlayer(session.get());
    }
    bool IsLogin(const std::string& playerID) const;
    std::shared_ptr<Player> GetPlayer(const std::string& playerID) const;
    std::vector<std::shared_ptr<Player>> GetAllPlayers() const;

private:
    mutable std::mutex m_lock;
    std::map<const SimpleNetCore::Session*, std::string> m_connect2PlayerIDs;
    std::map<std::string, std::shared_ptr<Player>> m_players;
};

}  // namespace SimpleNetManager
