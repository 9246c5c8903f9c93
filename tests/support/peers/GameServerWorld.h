#pragma once
// The game server's rules without transport: parses request texts, plays the
// scripted state of every player and answers with the pushes to send, in
// order. Results are deterministic: excavations draw from one seeded
// generator per role, and the clock can be frozen.
//
// Thread: not thread-safe; the server calls it under its lock.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/peers/GameServerTypes.h"

namespace peers {

struct GameAnswer {
    std::vector<GamePush> pushes;
    bool handled = false;
    std::string note;            // why the request was dropped
    std::int64_t loginRole = 0;  // a "_login" frame: the role it names
};

class GameServerWorld {
public:
    GameServerWorld(GameRules rules, std::uint32_t clockStart);

    // One request text of a connection whose role is `roleId` (0 before "_login").
    GameAnswer Handle(std::int64_t roleId, const std::string& text);
    // Time-driven changes of one role (a finished extension, a new day);
    // the pushes that tell its client.
    std::vector<GamePush> Refresh(std::int64_t roleId);
    GamePush TimestampPush() const;

    void Script(GameScript script);
    void ClearScript();

    std::uint32_t Now() const;
    void AdvanceClock(std::uint32_t seconds);

    // Adds or replaces a role; a task day of 0 becomes today.
    void AddPlayer(GamePlayer player);
    std::optional<GamePlayer> Player(std::int64_t roleId) const;
    std::vector<GamePlayer> Players() const;
    bool EditPlayer(std::int64_t roleId, const std::function<void(GamePlayer&)>& edit);
    // The relic ids the next excavation of `times` would draw, without drawing.
    std::vector<int> PreviewExcavate(std::int64_t roleId, int times) const;

    const GameRules& Rules() const { return m_rules; }

private:
    struct Roll;
    GameAnswer Login(const std::vector<std::string>& args);
    GameAnswer CreateAccount(std::int64_t roleId, const std::string& nick);
    GameAnswer LoadFinish(GamePlayer& p);
    GameAnswer Excavate(GamePlayer& p, std::int64_t times);
    GameAnswer Promote(GamePlayer& p, std::int64_t cfgId);
    GameAnswer Extend(GamePlayer& p);
    GameAnswer ExtendImmediately(GamePlayer& p);
    GameAnswer ExtendLoot(GamePlayer& p);
    GameAnswer SettleAfk(GamePlayer& p);
    GameAnswer TaskLoot(GamePlayer& p, std::int64_t taskId);
    GameAnswer MailLoot(GamePlayer& p, std::int64_t mailId);
    GameAnswer RewardAd(GamePlayer& p);

    GamePlayer NewPlayer(std::int64_t roleId, const std::string& nick) const;
    std::mt19937& Generator(std::int64_t roleId);
    int Draw(std::mt19937& gen) const;
    int Fame(const GameRelic& relic) const;
    void AddPieces(GamePlayer& p, int cfgId, int amount);
    std::int64_t IdleGold(const GamePlayer& p) const;
    const GameTaskRule* TaskRule(int id) const;
    // Sets progress of the running tasks of `type` by `update`; pushes for the changed ones.
    void ProgressTasks(GamePlayer& p, int type, const std::function<int(int)>& update, GameAnswer& out) const;
    std::vector<const GameTask*> OfferedMajors(const GamePlayer& p) const;

    GamePush RolePush(const GamePlayer& p) const;
    GamePush RelicsPush(const GamePlayer& p) const;
    GamePush TasksPush(const GamePlayer& p) const;
    GamePush MailsPush(const std::vector<const GameMail*>& mails, int newState) const;
    void GoldPush(const GamePlayer& p, std::int64_t variance, GameAnswer& out) const;
    void ExpPush(const GamePlayer& p, std::int64_t before, GameAnswer& out) const;

    GameRules m_rules;
    bool m_frozen = false;
    std::uint32_t m_frozenNow = 0;
    std::int64_t m_offset = 0;
    std::map<std::int64_t, GamePlayer> m_players;
    std::map<std::int64_t, std::mt19937> m_generators;
    std::vector<GameScript> m_scripts;
};

}  // namespace peers
