#pragma once
// Plain types of the local game server: the scripted game rules (a small set
// of tables of its own), the state of one player, the options, and the
// records tests inspect afterwards. No secret is kept in any of them.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace peers {

class GameSecretRegistry;

// The 16-byte frame key of one connection: zeros until "_login", then the
// secret the player agreed with the account server.
using GameFrameKey = std::array<std::uint8_t, 16>;

// Result codes of the replies (0 is success everywhere).
namespace game_result {
constexpr int Succeed = 0;
constexpr int Error = 1;
// sCreateAccount
constexpr int ExistName = 1;
// sLoadFinish
constexpr int DataError = 1;
// sExcavate
constexpr int NeedMoreGold = 2;
// sPromoteRelic
constexpr int IsNonExist = 2;
constexpr int NeedMoreRelic = 3;
constexpr int IsMaxStar = 4;
// sExtend
constexpr int MaxLevel = 2;
constexpr int NeedMoreFame = 3;
constexpr int LootFirst = 4;
// sExtendImmediately (NeedMoreGold 2 as above)
constexpr int IsFinished = 3;
// sExtendLoot
constexpr int TooEarly = 2;
constexpr int IsLooted = 3;
// sSettleAFK
constexpr int TooQuick = 2;
// sTaskLoot (IsLooted 3 as above)
constexpr int IsNotFinished = 2;
// sMailAttachmentLoot
constexpr int NoMail = 2;
constexpr int Looted = 3;
}  // namespace game_result

// Hall-extension loot status.
namespace extend_status {
constexpr int None = 0;      // running (or never started when the finish time is 0)
constexpr int Extended = 1;  // finished, reward waiting
constexpr int Repaired = 2;  // defined by the protocol; this server never sets it
constexpr int Looted = 3;
}  // namespace extend_status

// Task types.
namespace task_type {
constexpr int Login = 1;
constexpr int Online = 2;  // not counted by this server
constexpr int Excavate = 3;
constexpr int Advertisment = 4;
constexpr int Level = 5;
}  // namespace task_type

constexpr int kGoldAttachment = 1;         // attachment cfgId 1 is gold
constexpr std::int64_t kAllMails = -9;     // cMailAttachmentLoot of every mail
constexpr std::uint32_t kOneDaySeconds = 86400;
constexpr std::uint32_t kTwelveHours = 43200;

// ---- Scripted rules (the server's own small tables)

struct GameLevelRule {
    std::int64_t needFame = 0;     // fame needed to start the extension to the next level
    std::uint32_t needSeconds = 0; // duration of that extension
    std::int64_t idlePerDay = 0;   // idle gold per day
    std::int64_t upReward = 0;     // gold for looting a finished extension to this level
};

struct GameTaskRule {
    int id = 0;  // above 100: a major task
    int type = 0;
    int target = 0;
    std::int64_t gold = 0;
    std::uint32_t minusCd = 0;  // seconds cut from a running extension (when gold is 0)
};

struct GameAttachment {
    int cfgId = 0;  // 1 = gold, else a relic id
    int amount = 0;
};

struct GameMailRule {
    int conten = 0;  // a mail_info id
    std::vector<GameAttachment> attachments;
    std::uint32_t lifetime = 7 * kOneDaySeconds;
};

struct GameRules {
    std::int64_t initGold = 1000;
    std::int64_t firstDungeonGold = 500;  // idle gold of the first settlement
    std::int64_t singleExcavateCost = 100;
    std::int64_t multipleExcavateCost = 900;
    // Rarity chances in percent; green takes the rest.
    int goldenRate = 5;
    int purpleRate = 15;
    int blueRate = 30;
    // Relic ids per rarity (2 green .. 5 golden); id / 1000 is the rarity.
    std::map<int, std::vector<int>> relicPool = {
        {2, {2101, 2201, 2301, 2401}},
        {3, {3101, 3201, 3501}},
        {4, {4101, 4401, 4601}},
        {5, {5101, 5301}},
    };
    // Fame of a relic of a rarity at stars 1 to 5.
    std::map<int, std::array<int, 5>> qualityFame = {
        {2, {1, 2, 4, 8, 16}},
        {3, {2, 4, 8, 16, 32}},
        {4, {5, 10, 20, 40, 80}},
        {5, {10, 20, 40, 80, 160}},
    };
    // Fame per surplus piece of a five-star relic, by rarity.
    std::map<int, int> overflowFame = {{2, 1}, {3, 2}, {4, 5}, {5, 10}};
    // Pieces needed to promote from star 1 to 4.
    std::array<int, 4> promoteCost = {2, 4, 8, 16};
    // By hall level; the highest level has no extension.
    std::map<int, GameLevelRule> levels = {
        {1, {10, 600, 2400, 0}},
        {2, {50, 3600, 4800, 500}},
        {3, {200, 7200, 9600, 1000}},
        {4, {0, 0, 19200, 2000}},
    };
    std::int64_t extendImmediateGoldPerMinute = 10;  // per started minute left
    std::uint32_t minSettleSeconds = 60;             // between two settlements
    std::vector<GameTaskRule> dailyTasks = {
        {1, task_type::Login, 1, 100, 0},
        {2, task_type::Excavate, 10, 200, 0},
        {3, task_type::Advertisment, 3, 0, 300},
    };
    // Offered two at a time, in this order, until looted.
    std::vector<GameTaskRule> majorTasks = {
        {101, task_type::Level, 2, 500, 0},
        {102, task_type::Excavate, 20, 1000, 0},
        {103, task_type::Level, 3, 0, 600},
    };
    // Mails of a new role.
    std::vector<GameMailRule> welcomeMails = {
        {1, {{kGoldAttachment, 300}, {2101, 2}}},
    };
    std::uint32_t seed = 20240601;  // excavation draws: one generator per role, seed + role id
};

// ---- The state of one player

struct GameRole {
    std::string Name;
    std::int64_t Gold = 0;
    std::int64_t Exp = 0;
    int Level = 1;
    int Guide = 0;
    std::uint32_t LastSettleTimestamp = 0;
    std::uint32_t ExtendFinishTimestamp = 0;
    int ExtendLootStatus = extend_status::None;
    std::int64_t LastLevelGold = 0;
    int DailyAdVideoPlayedTimes = 0;
};

struct GameRelic {
    int cfgId = 0;
    int amount = 0;
    int star = 1;
};

struct GameTask {
    int cfgId = 0;
    int progress = 0;
    int state = 0;  // 0 running, 1 reward waiting, 2 reward taken
};

struct GameMail {
    std::int64_t id = 0;
    int mail_state = 0;  // 2 = attachments taken
    int conten = 0;
    std::vector<GameAttachment> attachments;
    std::uint32_t deadline = 0;
};

struct GamePlayer {
    std::int64_t roleId = 0;
    bool banned = false;  // "sExistUser" answers nStatus 2
    GameRole role;
    std::vector<GameRelic> relics;  // in the order first added
    std::vector<GameTask> dailyTasks;
    std::vector<GameTask> majorTasks;  // every major task; the first two not looted are offered
    std::vector<GameMail> mails;
    std::int64_t nextMailId = 1;
    std::uint32_t taskDay = 0;  // server day the daily tasks belong to; 0: today when added
};

// ---- Pushes, scripts and records

// One push: a message id and its JSON parameters. `params` absent: the frame
// has no parameter element at all.
struct GamePush {
    std::string id;
    std::optional<std::string> params;
};

// Replaces the server's answer to the next `times` requests with `requestId`
// by `pushes` (sent as they are); the request changes no state. -1: every one.
struct GameScript {
    std::string requestId;
    std::vector<GamePush> pushes;
    int times = 1;
};

// One request frame as the server received it.
struct GameRequest {
    int connection = 0;
    std::int64_t roleId = 0;  // the connection's role when the frame arrived (0: none yet)
    std::string text;         // unscrambled; empty when the frame was malformed
    bool secretKey = false;   // unscrambled with the player's secret (false: zeros)
    bool handled = false;     // understood and answered (or a request without reply)
    std::string note;         // why it was dropped, for test diagnosis
};

// One push frame the server sent.
struct GameSent {
    int connection = 0;
    std::string id;  // empty for raw frames
    std::optional<std::string> params;
    bool secretKey = false;
};

struct GameServerOptions {
    std::uint16_t port = 0;  // 0: an ephemeral port (see GameServer::Port)
    GameRules rules;
    std::vector<GamePlayer> players;  // roles that exist before the first login
    // Where the server learns each player's secret; shared with the account
    // server (see GameSecretRegistry). None: the server makes its own.
    std::shared_ptr<GameSecretRegistry> secrets;
    // 0: the wall clock. Otherwise the server's clock starts frozen at this
    // time and moves only by GameServer::AdvanceClock.
    std::uint32_t clockStart = 0;
    // Seconds between "sServerTimestamp" pushes to every logged-in client; 0: none.
    int timestampInterval = 0;
    // One line per request and event; never a secret.
    std::function<void(const std::string& line)> log;
};

}  // namespace peers
