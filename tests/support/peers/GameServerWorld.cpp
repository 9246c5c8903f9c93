/*
 * Plays the game's side of the protocol without any network: a request text goes in, a list of
 * pushes comes out. Handle checks the argument shape, tries the scripted answers, finds the
 * player, lets Refresh apply what passing time has brought, and then runs the request's own code.
 * That code changes the stored GamePlayer and builds pushes from it, so a push has to be built
 * after the change it reports. No function here takes a lock, so calls must not overlap.
 */
#include "support/peers/GameServerWorld.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>

namespace peers {

using nlohmann::ordered_json;

namespace {

// Parameters are written with \u escapes for everything outside ASCII: the
// client reads every pushed byte as one character, so UTF-8 would reach its
// JSON reader as separate Latin-1 characters.
std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', true); }

GamePush Make(std::string id, const ordered_json& params) { return {std::move(id), Dump(params)}; }

// Strict on purpose of the checks in Handle: "-9" parses, while "+9", " 9" and "9x" give nullopt,
// as does a number too large for 64 bits. Both lo and hi are allowed values.
std::optional<std::int64_t> ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return std::nullopt;
    return v;
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Empty parts are kept, so "a  5" with a doubled space gives three parts. The login check for
// exactly two parts depends on this to refuse such a request.
std::vector<std::string> SplitSpaces(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto sp = text.find(' ', start);
        parts.push_back(text.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos) return parts;
        start = sp + 1;
    }
}

ordered_json RelicJson(const GameRelic& r) { return {{"cfgId", r.cfgId}, {"amount", r.amount}, {"star", r.star}}; }
ordered_json TaskJson(const GameTask& t) { return {{"cfgId", t.cfgId}, {"progress", t.progress}, {"state", t.state}}; }
ordered_json AttachmentsJson(const std::vector<GameAttachment>& list) {
    // Starts as an explicit array so that an empty list is written as [] and not as null.
    ordered_json a = ordered_json::array();
    for (const auto& x : list) a.push_back({{"cfgId", x.cfgId}, {"amount", x.amount}});
    return a;
}

// Requests and the shape of their arguments.
enum class Shape { None, Int32, Int64, Rest, Login, Create };
// Handle drops an id that has no row here, so a new request needs an entry in this table as well
// as a branch there.
const std::map<std::string, Shape>& Requests() {
    static const std::map<std::string, Shape> table = {
        {"_login", Shape::Login},
        {"cCreateAccount", Shape::Create},
        {"cLoadFinish", Shape::None},
        {"cExcavate", Shape::Int32},
        {"cPromoteRelic", Shape::Int32},
        {"cExtend", Shape::None},
        {"cExtendImmediately", Shape::None},
        {"cExtendLoot", Shape::None},
        {"cSettleAFK", Shape::None},
        {"cRequestServerTimestamp", Shape::None},
        {"cRequestTask", Shape::None},
        {"cTaskLoot", Shape::Int32},
        {"cMailAttachmentLoot", Shape::Int64},
        {"cGuideUpdate", Shape::Int32},
        {"cRewardAdCompleted", Shape::None},
        {"cGMCommand", Shape::Rest},
    };
    return table;
}

}  // namespace

// A clockStart of 0 selects the wall clock; any other value freezes the clock at that time.
GameServerWorld::GameServerWorld(GameRules rules, std::uint32_t clockStart)
    : m_rules(std::move(rules)), m_frozen(clockStart != 0), m_frozenNow(clockStart) {}

// ---- Clock, scripts, players

std::uint32_t GameServerWorld::Now() const {
    if (m_frozen) return m_frozenNow;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::time(nullptr)) + m_offset);
}

// Moves whichever value Now reads. In wall-clock mode the time keeps running on top of the offset.
// Players are not touched here: a finished extension or a new day takes effect at their next
// Refresh.
void GameServerWorld::AdvanceClock(std::uint32_t seconds) {
    if (m_frozen)
        m_frozenNow += seconds;
    else
        m_offset += seconds;
}

void GameServerWorld::Script(GameScript script) { m_scripts.push_back(std::move(script)); }
void GameServerWorld::ClearScript() { m_scripts.clear(); }

// Replaces a player with the same id. Without a taskDay the first Refresh would see a changed day
// and wipe the daily progress the caller supplied. Dropping the generator restarts the role's
// draws from the seed, so adding a role again repeats the same sequence of rolls.
void GameServerWorld::AddPlayer(GamePlayer player) {
    if (player.taskDay == 0) player.taskDay = Now() - Now() % kOneDaySeconds;
    m_generators.erase(player.roleId);
    m_players[player.roleId] = std::move(player);
}

std::optional<GamePlayer> GameServerWorld::Player(std::int64_t roleId) const {
    auto it = m_players.find(roleId);
    if (it == m_players.end()) return std::nullopt;
    return it->second;
}

std::vector<GamePlayer> GameServerWorld::Players() const {
    std::vector<GamePlayer> out;
    for (const auto& [id, p] : m_players) out.push_back(p);
    return out;
}

// The callback works on the stored record itself and no push is sent. Exp is kept by adding
// differences (see AddPieces), so an edit of the relics has to change role.Exp as well if the two
// are to agree.
bool GameServerWorld::EditPlayer(std::int64_t roleId, const std::function<void(GamePlayer&)>& edit) {
    auto it = m_players.find(roleId);
    if (it == m_players.end()) return false;
    edit(it->second);
    return true;
}

// Created at the role's first excavation and kept, so draws continue across requests. The seed is
// the rule seed plus the low 32 bits of the role id, wrapping on overflow; PreviewExcavate must
// use the same sum.
std::mt19937& GameServerWorld::Generator(std::int64_t roleId) {
    auto it = m_generators.find(roleId);
    if (it == m_generators.end())
        it = m_generators.emplace(roleId, std::mt19937(m_rules.seed + static_cast<std::uint32_t>(roleId))).first;
    return it->second;
}

// Rarity from one draw (golden, purple, blue by their percentages, green the
// rest), then a relic of that rarity's pool from a second draw.
int GameServerWorld::Draw(std::mt19937& gen) const {
    const std::uint32_t roll = gen() % 100;
    // The chances are stacked into upper bounds. With 5, 15 and 30 percent the bounds are 5, 20
    // and 50: a roll of 4 is golden, 5 to 19 purple, 20 to 49 blue, and 50 to 99 green.
    const int golden = m_rules.goldenRate, purple = golden + m_rules.purpleRate, blue = purple + m_rules.blueRate;
    int rarity = roll < static_cast<std::uint32_t>(golden)   ? 5
                 : roll < static_cast<std::uint32_t>(purple) ? 4
                 : roll < static_cast<std::uint32_t>(blue)   ? 3
                                                             : 2;
    auto pool = m_rules.relicPool.find(rarity);
    // A rarity without relics falls back to the lowest rarity that has some. With no relics at all
    // the result is 0, which is no relic id.
    if (pool == m_rules.relicPool.end() || pool->second.empty()) {
        pool = std::find_if(m_rules.relicPool.begin(), m_rules.relicPool.end(),
                            [](const auto& entry) { return !entry.second.empty(); });
        if (pool == m_rules.relicPool.end()) return 0;
    }
    // Drawn even when the pool has a single relic, so the size of a pool does not shift later
    // rolls. A pick of 6 in a pool of four takes index 2.
    const std::uint32_t pick = gen();
    return pool->second[pick % pool->second.size()];
}

// Draws from a copy of the role's generator, so the next real excavation returns these same ids.
// Before the first excavation the copy is seeded just as Generator would seed it.
std::vector<int> GameServerWorld::PreviewExcavate(std::int64_t roleId, int times) const {
    auto it = m_generators.find(roleId);
    std::mt19937 gen = it != m_generators.end() ? it->second
                                                : std::mt19937(m_rules.seed + static_cast<std::uint32_t>(roleId));
    std::vector<int> ids;
    for (int i = 0; i < times; ++i) ids.push_back(Draw(gen));
    return ids;
}

// ---- Derived values

// Fame of one relic: the quality fame of its star; at five stars plus the
// overflow fame of every surplus piece.
int GameServerWorld::Fame(const GameRelic& relic) const {
    // The rarity is the thousands part of the id. With the default rules relic 2101 at star 3 is
    // worth 4, and relic 5101 at star 5 with three pieces 160 + 3 * 10 = 190. A rarity without a
    // fame row is worth 0.
    const int rarity = relic.cfgId / 1000;
    auto q = m_rules.qualityFame.find(rarity);
    if (q == m_rules.qualityFame.end()) return 0;
    if (relic.star >= 5) {
        auto o = m_rules.overflowFame.find(rarity);
        return q->second[4] + relic.amount * (o == m_rules.overflowFame.end() ? 0 : o->second);
    }
    // Below five stars the number of pieces adds nothing, and a star under 1 counts as 1.
    return q->second[std::clamp(relic.star, 1, 4) - 1];
}

// Role Exp is the running total of relic fame, so it moves by the relic's fame before and after
// the change. A new relic enters at star 1 and brings its full fame; more pieces of one below five
// stars leave Exp as it was.
void GameServerWorld::AddPieces(GamePlayer& p, int cfgId, int amount) {
    auto it = std::find_if(p.relics.begin(), p.relics.end(), [&](const GameRelic& r) { return r.cfgId == cfgId; });
    if (it == p.relics.end()) {
        p.relics.push_back({cfgId, amount, 1});
        p.role.Exp += Fame(p.relics.back());
        return;
    }
    const int before = Fame(*it);
    it->amount += amount;
    p.role.Exp += Fame(*it) - before;
}

// Idle gold waiting: the first settlement's fixed gold, else the gold kept at
// the last level change plus the current level's rate over at most twelve hours.
std::int64_t GameServerWorld::IdleGold(const GamePlayer& p) const {
    if (p.role.LastSettleTimestamp == 0) return m_rules.firstDungeonGold;
    const std::uint32_t now = Now();
    // A clock that stands before the last settlement gives a span of 0, where the unsigned
    // difference would be huge.
    std::int64_t span = now > p.role.LastSettleTimestamp ? now - p.role.LastSettleTimestamp : 0;
    span = std::min<std::int64_t>(span, kTwelveHours);
    auto level = m_rules.levels.find(p.role.Level);
    const std::int64_t perDay = level == m_rules.levels.end() ? 0 : level->second.idlePerDay;
    // Multiplying before dividing keeps the fraction of a day. At 2400 gold a day, six hours give
    // 2400 * 21600 / 86400 = 600, and twelve hours or more give 1200. A level without a rule earns
    // nothing, but the kept gold is still paid.
    return p.role.LastLevelGold + perDay * span / kOneDaySeconds;
}

// Returns null for an id in neither list, which a player record supplied by a test can contain, so
// callers check the result. The pointer leads into m_rules.
const GameTaskRule* GameServerWorld::TaskRule(int id) const {
    for (const auto* list : {&m_rules.dailyTasks, &m_rules.majorTasks})
        for (const auto& rule : *list)
            if (rule.id == id) return &rule;
    return nullptr;
}

// A finished task still holds its place until its reward is taken, since state 2 alone frees it.
// The pointers lead into p.majorTasks and last only while that vector keeps its elements.
std::vector<const GameTask*> GameServerWorld::OfferedMajors(const GamePlayer& p) const {
    std::vector<const GameTask*> out;
    for (const auto& t : p.majorTasks)
        if (t.state != 2 && out.size() < 2) out.push_back(&t);
    return out;
}

void GameServerWorld::ProgressTasks(GamePlayer& p, int type, const std::function<int(int)>& update,
                                    GameAnswer& out) const {
    // Taken before any task changes. Progress can move a state from 0 to 1 but not to 2, so the
    // offer stays the same throughout this call.
    auto offered = OfferedMajors(p);
    auto apply = [&](GameTask& t, bool tell) {
        const GameTaskRule* rule = TaskRule(t.cfgId);
        if (!rule || rule->type != type || t.state != 0) return;
        // update maps old progress to new, and the target caps it: at 15 of 20, ten more draws
        // give min(25, 20) = 20 and the task turns to state 1. Unchanged progress sends nothing.
        const int progress = std::min(update(t.progress), rule->target);
        if (progress == t.progress) return;
        t.progress = progress;
        if (t.progress >= rule->target) t.state = 1;
        if (tell)
            out.pushes.push_back(Make("sTaskUpdate",
                                      {{"taskCfgId", t.cfgId}, {"taskStatus", t.state}, {"taskProgress", t.progress}}));
    };
    for (auto& t : p.dailyTasks) apply(t, true);
    // Major tasks not yet offered also advance, but without a push. The client sees their progress
    // once they move up and TasksPush lists them.
    for (auto& t : p.majorTasks)
        apply(t, std::find(offered.begin(), offered.end(), &t) != offered.end());
}

// ---- Pushes

GamePush GameServerWorld::TimestampPush() const {
    // The date is the start of the current day in server seconds: time 100000 gives 100000 - 13600
    // = 86400.
    const std::uint32_t now = Now();
    return Make("sServerTimestamp", {{"time", now}, {"date", now - now % kOneDaySeconds}});
}

GamePush GameServerWorld::RolePush(const GamePlayer& p) const {
    const GameRole& r = p.role;
    ordered_json role = {{"Name", r.Name},
                         {"Gold", r.Gold},
                         {"Exp", r.Exp},
                         {"Level", r.Level},
                         {"Guide", r.Guide},
                         {"LastSettleTimestamp", r.LastSettleTimestamp},
                         {"ExtendFinishTimestamp", r.ExtendFinishTimestamp},
                         {"ExtendLootStatus", r.ExtendLootStatus},
                         {"LastLevelGold", r.LastLevelGold},
                         {"DailyAdVideoPlayedTimes", r.DailyAdVideoPlayedTimes}};
    return Make("sRoleData", {{"roleData", role}});
}

GamePush GameServerWorld::RelicsPush(const GamePlayer& p) const {
    ordered_json list = ordered_json::array();
    for (const auto& r : p.relics) list.push_back(RelicJson(r));
    // The list travels as JSON text inside a string, so it is dumped twice: once here and once by
    // Make. The task lists follow the same pattern.
    return Make("sRelicData", {{"relics_json", Dump(list)}});
}

GamePush GameServerWorld::TasksPush(const GamePlayer& p) const {
    ordered_json daily = ordered_json::array(), major = ordered_json::array();
    for (const auto& t : p.dailyTasks) daily.push_back(TaskJson(t));
    for (const auto* t : OfferedMajors(p)) major.push_back(TaskJson(*t));
    return Make("sTaskData", {{"daily_tasks_json", Dump(daily)}, {"major_tasks_json", Dump(major)}});
}

// The mail list is a real JSON array, while the attachments inside each mail are a string of JSON
// text.
GamePush GameServerWorld::MailsPush(const std::vector<const GameMail*>& mails, int newState) const {
    ordered_json list = ordered_json::array();
    for (const auto* m : mails)
        list.push_back({{"id", m->id},
                        {"mail_state", m->mail_state},
                        {"conten", m->conten},
                        {"attachment", Dump(AttachmentsJson(m->attachments))},
                        {"deadline", m->deadline}});
    return Make("sMailData", {{"mailList", list}, {"new_state", newState}});
}

// Expects p.role.Gold to hold the new balance already; variance is the signed change, negative for
// a cost. A change of 0 sends no push.
void GameServerWorld::GoldPush(const GamePlayer& p, std::int64_t variance, GameAnswer& out) const {
    if (variance == 0) return;
    out.pushes.push_back(Make("sGoldUpdate", {{"currentGold", p.role.Gold}, {"variance", variance}}));
}

// Takes the Exp from before the change, so one push covers several additions, such as ten drawn
// relics.
void GameServerWorld::ExpPush(const GamePlayer& p, std::int64_t before, GameAnswer& out) const {
    if (p.role.Exp == before) return;
    out.pushes.push_back(Make("sExpUpdate", {{"currentExp", p.role.Exp}, {"level", p.role.Level}}));
}

// ---- Requests

GameAnswer GameServerWorld::Handle(std::int64_t roleId, const std::string& text) {
    GameAnswer out;
    // The first space ends the id. "cExtend " with a trailing space counts as having an argument,
    // though an empty one, and is refused.
    const auto sp = text.find(' ');
    const std::string id = text.substr(0, sp);
    const std::string rest = sp == std::string::npos ? std::string() : text.substr(sp + 1);
    const bool hasArgs = sp != std::string::npos;

    auto known = Requests().find(id);
    if (known == Requests().end()) {
        out.note = "unknown request id";
        return out;
    }
    // The argument shape must be exact: a client that writes one space too
    // few or too many is caught here.
    std::int64_t number = 0;
    std::string textArg;
    std::vector<std::string> loginArgs;
    switch (known->second) {
    case Shape::None:
        if (hasArgs) out.note = "request takes no arguments";
        break;
    case Shape::Int32:
    case Shape::Int64: {
        // The two shapes differ in range alone: 3000000000 is accepted as a mail id but refused as
        // an excavation count.
        const bool wide = known->second == Shape::Int64;
        auto v = hasArgs ? ParseInt(rest, wide ? std::numeric_limits<std::int64_t>::min() : kInt32Min,
                                    wide ? std::numeric_limits<std::int64_t>::max() : kInt32Max)
                         : std::nullopt;
        if (!v)
            out.note = "argument is not one decimal integer";
        else
            number = *v;
        break;
    }
    case Shape::Rest:
        if (!hasArgs) out.note = "request needs its argument";
        textArg = rest;
        break;
    case Shape::Login:
        loginArgs = hasArgs ? SplitSpaces(rest) : std::vector<std::string>{};
        if (loginArgs.size() != 2) out.note = "\"_login\" takes a password and a role id";
        break;
    case Shape::Create: {
        // nick name, then the password after the last space (always empty)
        const auto last = rest.rfind(' ');
        if (!hasArgs || last == std::string::npos)
            out.note = "\"cCreateAccount\" takes a nick name and a password";
        else
            textArg = rest.substr(0, last);
        break;
    }
    }
    // Refusals return before the scripts are tried, so a malformed request does not use up a
    // scripted answer.
    if (!out.note.empty()) return out;

    if (known->second == Shape::Login) {
        auto role = ParseInt(loginArgs[1], 1, std::numeric_limits<std::int64_t>::max());
        if (!role) {
            out.note = "\"_login\" role id is not a positive integer";
            return out;
        }
        // The role goes back in the answer because Handle is told the role on each call. It is set
        // whether or not the player exists, as an account is created after the login that found
        // none.
        out.loginRole = *role;
        roleId = *role;
    } else if (roleId == 0) {
        out.note = "request before \"_login\"";
        return out;
    }

    // The first script for this id wins, so several scripts for one request play in the order they
    // were added. The request needs valid arguments and a role, but no existing player.
    for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
        if (it->requestId != id) continue;
        out.pushes = it->pushes;
        out.handled = true;
        // The pushes were copied above, so the script can be erased once its count reaches 0. A
        // count that starts at 0 or below does not run down and stays until ClearScript.
        if (it->times > 0 && --it->times == 0) m_scripts.erase(it);
        return out;
    }

    if (id == "_login") {
        auto answer = Login(loginArgs);
        answer.loginRole = out.loginRole;
        return answer;
    }
    if (id == "cCreateAccount") return CreateAccount(roleId, textArg);
    // Answered before the player lookup, so a role without an account can ask for the time too.
    if (id == "cRequestServerTimestamp") {
        out.handled = true;
        out.pushes.push_back(TimestampPush());
        return out;
    }

    auto found = m_players.find(roleId);
    if (found == m_players.end()) {
        // A missing player gets an explicit failure for this request; the other requests are
        // dropped with a note and no reply.
        if (id == "cLoadFinish") {
            out.handled = true;
            out.pushes.push_back(Make("sLoadFinish", {{"result", game_result::DataError}}));
            return out;
        }
        out.note = "role " + std::to_string(roleId) + " does not exist";
        return out;
    }
    GamePlayer& p = found->second;
    // Must run before the request's own code: an extension whose time has just run out has to
    // count as finished when the client asks to loot it. The reference p stays valid because
    // Refresh adds and removes no players.
    std::vector<GamePush> early = Refresh(roleId);

    GameAnswer answer;
    if (id == "cLoadFinish") answer = LoadFinish(p);
    else if (id == "cExcavate") answer = Excavate(p, number);
    else if (id == "cPromoteRelic") answer = Promote(p, number);
    else if (id == "cExtend") answer = Extend(p);
    else if (id == "cExtendImmediately") answer = ExtendImmediately(p);
    else if (id == "cExtendLoot") answer = ExtendLoot(p);
    else if (id == "cSettleAFK") answer = SettleAfk(p);
    else if (id == "cTaskLoot") answer = TaskLoot(p, number);
    else if (id == "cMailAttachmentLoot") answer = MailLoot(p, number);
    else if (id == "cRewardAdCompleted") answer = RewardAd(p);
    else if (id == "cRequestTask") answer.pushes.push_back(TasksPush(p));
    else if (id == "cGuideUpdate") p.role.Guide = static_cast<int>(number);
    // cGMCommand: recorded by the server, no reply
    answer.handled = true;
    // Changes brought by time go in front of the reply, so the client learns the new status before
    // a result that depends on it.
    answer.pushes.insert(answer.pushes.begin(), early.begin(), early.end());
    return answer;
}

std::vector<GamePush> GameServerWorld::Refresh(std::int64_t roleId) {
    std::vector<GamePush> out;
    auto it = m_players.find(roleId);
    if (it == m_players.end()) return out;
    GamePlayer& p = it->second;
    const std::uint32_t now = Now();
    const std::uint32_t today = now - now % kOneDaySeconds;
    // Any different day resets the tasks, an earlier one as well. No push reports the reset.
    if (p.taskDay != today) {
        p.taskDay = today;
        p.role.DailyAdVideoPlayedTimes = 0;
        for (auto& t : p.dailyTasks) t.progress = t.state = 0;
    }
    GameRole& r = p.role;
    // A finish time of 0 means no extension was started. Changing the status makes the
    // announcement happen once, as later calls no longer find None.
    if (r.ExtendLootStatus == extend_status::None && r.ExtendFinishTimestamp != 0 && r.ExtendFinishTimestamp <= now) {
        r.ExtendLootStatus = extend_status::Extended;
        out.push_back(Make("sExtendLootStatusUpdate", {{"extendLootStatus", r.ExtendLootStatus},
                                                       {"extendFinishTimestamp", r.ExtendFinishTimestamp},
                                                       {"isTaskLoot", false}}));
    }
    return out;
}

GameAnswer GameServerWorld::Login(const std::vector<std::string>& args) {
    GameAnswer out;
    out.handled = true;
    // Handle has already parsed this same text with the same limits, so the optional holds a value
    // here. The password in args[0] is not looked at.
    auto it = m_players.find(*ParseInt(args[1], 1, std::numeric_limits<std::int64_t>::max()));
    if (it == m_players.end())
        out.pushes.push_back(Make("sNoUser", ordered_json::object()));
    else
        out.pushes.push_back(Make("sExistUser", {{"nStatus", it->second.banned ? 2 : 0}}));
    return out;
}

// LastSettleTimestamp stays 0, which makes the first settlement pay the fixed firstDungeonGold.
// All major tasks are stored from the start, so those waiting for their turn can already collect
// progress.
GamePlayer GameServerWorld::NewPlayer(std::int64_t roleId, const std::string& nick) const {
    GamePlayer p;
    p.roleId = roleId;
    p.role.Name = nick;
    p.role.Gold = m_rules.initGold;
    for (const auto& rule : m_rules.dailyTasks) p.dailyTasks.push_back({rule.id, 0, 0});
    for (const auto& rule : m_rules.majorTasks) p.majorTasks.push_back({rule.id, 0, 0});
    for (const auto& mail : m_rules.welcomeMails)
        p.mails.push_back({p.nextMailId++, 0, mail.conten, mail.attachments, Now() + mail.lifetime});
    return p;
}

GameAnswer GameServerWorld::CreateAccount(std::int64_t roleId, const std::string& nick) {
    GameAnswer out;
    // An existing role gets a note and no reply, while a nick name in use by another role is
    // answered with ExistName. The name is compared exactly, with case and spaces.
    if (m_players.count(roleId)) {
        out.note = "role " + std::to_string(roleId) + " exists already";
        return out;
    }
    out.handled = true;
    const bool taken = std::any_of(m_players.begin(), m_players.end(),
                                   [&](const auto& entry) { return entry.second.role.Name == nick; });
    if (!taken) AddPlayer(NewPlayer(roleId, nick));
    out.pushes.push_back(Make("sCreateAccount", {{"nickName", nick},
                                                 {"password", ""},
                                                 {"result", taken ? game_result::ExistName : game_result::Succeed}}));
    return out;
}

// Everything the client keeps, then the load result.
GameAnswer GameServerWorld::LoadFinish(GamePlayer& p) {
    GameAnswer out;
    // Login tasks are completed before TasksPush below is built, so the client finds them ready in
    // the full list and needs no separate update.
    for (auto& t : p.dailyTasks) {
        const GameTaskRule* rule = TaskRule(t.cfgId);
        if (rule && rule->type == task_type::Login && t.state == 0) {
            t.progress = rule->target;
            t.state = 1;
        }
    }
    std::vector<const GameMail*> mails;
    for (const auto& m : p.mails) mails.push_back(&m);
    // The order matters: the result comes last, when the data it stands for has been sent.
    out.pushes = {TimestampPush(), RolePush(p), RelicsPush(p), TasksPush(p), MailsPush(mails, 0),
                  Make("sLoadFinish", {{"result", game_result::Succeed}})};
    return out;
}

GameAnswer GameServerWorld::Excavate(GamePlayer& p, std::int64_t times) {
    GameAnswer out;
    auto refuse = [&](int result) {
        out.pushes.push_back(
            Make("sExcavate", {{"times", times}, {"relicResult", ordered_json::array()}, {"result", result}}));
        return out;
    };
    // Both refusals happen before anything changes, and they send an empty relic list with the
    // result.
    if (times != 1 && times != 10) return refuse(game_result::Error);
    const std::int64_t cost = times == 1 ? m_rules.singleExcavateCost : m_rules.multipleExcavateCost;
    if (p.role.Gold < cost) return refuse(game_result::NeedMoreGold);

    p.role.Gold -= cost;
    const std::int64_t expBefore = p.role.Exp;
    auto& gen = Generator(p.roleId);
    ordered_json ids = ordered_json::array();
    // Relics are added one by one, so a second copy within the same ten lands on the entry made by
    // the first.
    for (int i = 0; i < times; ++i) {
        const int id = Draw(gen);
        AddPieces(p, id, 1);
        ids.push_back(id);
    }
    // Gold and Exp go out once for the whole batch, ahead of the result; task updates follow it.
    GoldPush(p, -cost, out);
    ExpPush(p, expBefore, out);
    out.pushes.push_back(Make("sExcavate", {{"times", times}, {"relicResult", ids}, {"result", game_result::Succeed}}));
    ProgressTasks(p, task_type::Excavate, [&](int progress) { return progress + static_cast<int>(times); }, out);
    return out;
}

GameAnswer GameServerWorld::Promote(GamePlayer& p, std::int64_t cfgId) {
    GameAnswer out;
    auto it = std::find_if(p.relics.begin(), p.relics.end(), [&](const GameRelic& r) { return r.cfgId == cfgId; });
    int result = game_result::Succeed;
    if (it == p.relics.end())
        result = game_result::IsNonExist;
    else if (it->star >= 5)
        result = game_result::IsMaxStar;
    else if (it->amount < m_rules.promoteCost[std::max(it->star, 1) - 1])
        result = game_result::NeedMoreRelic;
    if (result != game_result::Succeed) {
        out.pushes.push_back(Make("sPromoteRelic", {{"result", result}}));
        return out;
    }
    const std::int64_t expBefore = p.role.Exp;
    // Fame is read before and after because pieces and star both change. A green relic at star 4
    // with 20 pieces pays 16 and goes from 8 to 16 + 4 * 1 = 20 fame, so Exp rises by 12.
    const int fameBefore = Fame(*it);
    it->amount -= m_rules.promoteCost[std::max(it->star, 1) - 1];
    it->star += 1;
    p.role.Exp += Fame(*it) - fameBefore;
    ExpPush(p, expBefore, out);
    out.pushes.push_back(Make("sPromoteRelic", {{"result", result}, {"relicData", RelicJson(*it)}}));
    return out;
}

// Starting an extension raises the hall level at once (the reply carries the
// new level); the reward waits until the timer has run out.
GameAnswer GameServerWorld::Extend(GamePlayer& p) {
    GameAnswer out;
    GameRole& r = p.role;
    const std::uint32_t now = Now();
    auto refuse = [&](int result) {
        out.pushes.push_back(Make("sExtend", {{"result", result}}));
        return out;
    };
    auto rule = m_rules.levels.find(r.Level);
    // The order of the tests decides which code the client sees: a running timer first, then an
    // unclaimed reward, then the missing next level, and fame last. Refresh has already turned a
    // timer that ran out into Extended.
    if (r.ExtendLootStatus == extend_status::None && r.ExtendFinishTimestamp > now) return refuse(game_result::Error);
    if (r.ExtendLootStatus == extend_status::Extended) return refuse(game_result::LootFirst);
    if (rule == m_rules.levels.end() || !m_rules.levels.count(r.Level + 1)) return refuse(game_result::MaxLevel);
    if (r.Exp < rule->second.needFame) return refuse(game_result::NeedMoreFame);

    // The idle gold so far is kept at the old level's rate; the span restarts.
    if (r.LastSettleTimestamp != 0) {
        // Has to run while r.Level is still the old one, as IdleGold reads the rate from it.
        // Before the first settlement there is nothing to keep, and the time stays 0.
        r.LastLevelGold = IdleGold(p);
        r.LastSettleTimestamp = now;
    }
    // rule still points at the old level, whose row holds the duration. With the defaults, going
    // from level 1 to 2 sets the finish 600 seconds ahead. A duration of 0 is finished at once,
    // with its reward waiting.
    r.Level += 1;
    r.ExtendFinishTimestamp = now + rule->second.needSeconds;
    r.ExtendLootStatus = rule->second.needSeconds == 0 ? extend_status::Extended : extend_status::None;
    out.pushes.push_back(Make("sExtend", {{"result", game_result::Succeed},
                                          {"extendFinishTimestamp", r.ExtendFinishTimestamp},
                                          {"extendLootStatus", r.ExtendLootStatus},
                                          {"level", r.Level},
                                          {"lastLevelGold", r.LastLevelGold}}));
    // The reply does not carry the restarted settlement time: the whole record follows.
    out.pushes.push_back(RolePush(p));
    // Level tasks take the hall level itself as their progress, not a count of extensions.
    ProgressTasks(p, task_type::Level, [&](int) { return r.Level; }, out);
    return out;
}

GameAnswer GameServerWorld::ExtendImmediately(GamePlayer& p) {
    GameAnswer out;
    GameRole& r = p.role;
    const std::uint32_t now = Now();
    auto refuse = [&](int result) {
        out.pushes.push_back(Make("sExtendImmediately", {{"result", result}}));
        return out;
    };
    if (r.ExtendLootStatus != extend_status::None || r.ExtendFinishTimestamp <= now)
        return refuse(game_result::IsFinished);
    // Started minutes count in full: 61 seconds left give (61 + 59) / 60 = 2 minutes, 60 seconds
    // give 1. At 10 gold a minute that costs 20 or 10.
    const std::int64_t minutes = (r.ExtendFinishTimestamp - now + 59) / 60;
    const std::int64_t cost = minutes * m_rules.extendImmediateGoldPerMinute;
    if (r.Gold < cost) return refuse(game_result::NeedMoreGold);
    r.Gold -= cost;
    r.ExtendFinishTimestamp = now;
    // Setting the status here, not leaving it to the next Refresh, keeps Refresh from announcing
    // the same finish again.
    r.ExtendLootStatus = extend_status::Extended;
    GoldPush(p, -cost, out);
    out.pushes.push_back(Make("sExtendImmediately", {{"result", game_result::Succeed},
                                                     {"extendFinishTimestamp", r.ExtendFinishTimestamp},
                                                     {"extendLootStatus", r.ExtendLootStatus}}));
    return out;
}

GameAnswer GameServerWorld::ExtendLoot(GamePlayer& p) {
    GameAnswer out;
    GameRole& r = p.role;
    const std::uint32_t now = Now();
    int result = game_result::Succeed;
    // A timer still running is TooEarly. None without a running timer means no extension was
    // started, which ends as a plain Error.
    if (r.ExtendLootStatus == extend_status::Looted)
        result = game_result::IsLooted;
    else if (r.ExtendLootStatus == extend_status::None && r.ExtendFinishTimestamp > now)
        result = game_result::TooEarly;
    else if (r.ExtendLootStatus != extend_status::Extended)
        result = game_result::Error;
    if (result != game_result::Succeed) {
        out.pushes.push_back(Make("sExtendLoot", {{"result", result}}));
        return out;
    }
    // Extend has already raised the level, so the current level's row holds the reward: 500 for
    // reaching level 2 with the defaults.
    auto rule = m_rules.levels.find(r.Level);
    const std::int64_t reward = rule == m_rules.levels.end() ? 0 : rule->second.upReward;
    r.Gold += reward;
    r.ExtendLootStatus = extend_status::Looted;
    r.ExtendFinishTimestamp = now;
    GoldPush(p, reward, out);
    out.pushes.push_back(
        Make("sExtendLoot", {{"result", game_result::Succeed}, {"extendLootStatus", r.ExtendLootStatus}}));
    return out;
}

GameAnswer GameServerWorld::SettleAfk(GamePlayer& p) {
    GameAnswer out;
    GameRole& r = p.role;
    const std::uint32_t now = Now();
    // The first settlement has no waiting time. After that, with the default 60 seconds, 59 is too
    // quick and 60 is accepted; a clock set before the last settlement is refused too.
    if (r.LastSettleTimestamp != 0 &&
        (now < r.LastSettleTimestamp || now - r.LastSettleTimestamp < m_rules.minSettleSeconds)) {
        out.pushes.push_back(Make("sSettleAFK", {{"result", game_result::TooQuick}}));
        return out;
    }
    const std::int64_t gold = IdleGold(p);
    r.Gold += gold;
    r.LastSettleTimestamp = now;
    // The gold kept from the last level change is part of what IdleGold just returned, so it must
    // be cleared or it would be paid again.
    r.LastLevelGold = 0;
    GoldPush(p, gold, out);
    out.pushes.push_back(Make("sSettleAFK", {{"result", game_result::Succeed},
                                             {"lastSettleTimestamp", r.LastSettleTimestamp},
                                             {"lastLevelGold", r.LastLevelGold}}));
    return out;
}

GameAnswer GameServerWorld::TaskLoot(GamePlayer& p, std::int64_t taskId) {
    GameAnswer out;
    GameTask* task = nullptr;
    bool major = false;
    for (auto& t : p.dailyTasks)
        if (t.cfgId == taskId) task = &t;
    // Major tasks are searched when no daily task matches. Taken ones are passed over without
    // counting, so the loop stops at the third open task and a task further back yields Error.
    if (!task) {
        std::size_t offered = 0;  // only the first two major tasks not looted are offered
        for (auto& t : p.majorTasks) {
            if (t.state == 2) continue;
            if (offered++ == 2) break;
            if (t.cfgId == taskId) task = &t;
        }
        major = task != nullptr;
    }
    const GameTaskRule* rule = task ? TaskRule(task->cfgId) : nullptr;
    int result = game_result::Succeed;
    if (!task || !rule)
        result = game_result::Error;
    else if (task->state == 0)
        result = game_result::IsNotFinished;
    else if (task->state == 2)
        result = game_result::IsLooted;
    if (result != game_result::Succeed) {
        out.pushes.push_back(Make("sTaskLoot", {{"taskCfgId", taskId},
                                                {"result", result},
                                                {"taskStatus", task ? task->state : 0}}));
        return out;
    }
    task->state = 2;
    GameRole& r = p.role;
    const std::uint32_t now = Now();
    std::optional<GamePush> cut;
    // Gold takes precedence: the time cut applies only when the rule has no gold. If no extension
    // is running the cut has no effect, yet the task still counts as taken.
    if (rule->gold > 0) {
        r.Gold += rule->gold;
        GoldPush(p, rule->gold, out);
    } else if (rule->minusCd > 0 && r.ExtendLootStatus == extend_status::None && r.ExtendFinishTimestamp > now) {
        // With 1000 seconds left a cut of 300 leaves 700; with 200 left the finish becomes now and
        // the status Extended. Comparing the time left first keeps the unsigned subtraction from
        // going past now.
        r.ExtendFinishTimestamp = r.ExtendFinishTimestamp - now > rule->minusCd ? r.ExtendFinishTimestamp - rule->minusCd
                                                                                 : now;
        if (r.ExtendFinishTimestamp <= now) r.ExtendLootStatus = extend_status::Extended;
        cut = Make("sExtendLootStatusUpdate", {{"extendLootStatus", r.ExtendLootStatus},
                                               {"extendFinishTimestamp", r.ExtendFinishTimestamp},
                                               {"isTaskLoot", true}});
    }
    // The gold push goes out before this result and the shortened timer after it, marked
    // isTaskLoot to set it apart from a timer that ran out.
    out.pushes.push_back(
        Make("sTaskLoot", {{"taskCfgId", taskId}, {"result", game_result::Succeed}, {"taskStatus", task->state}}));
    if (cut) out.pushes.push_back(*cut);
    // A looted major task makes room for the next one.
    if (major) out.pushes.push_back(TasksPush(p));
    return out;
}

GameAnswer GameServerWorld::MailLoot(GamePlayer& p, std::int64_t mailId) {
    GameAnswer out;
    std::vector<GameMail*> loot;
    int result = game_result::Succeed;
    // Taking all mails skips those without attachments and those already taken. If nothing is
    // left, the result is NoMail for an empty mailbox and Looted otherwise. A single mail without
    // attachments can still be taken.
    if (mailId == kAllMails) {
        for (auto& m : p.mails)
            if (m.mail_state != 2 && !m.attachments.empty()) loot.push_back(&m);
        if (loot.empty()) result = p.mails.empty() ? game_result::NoMail : game_result::Looted;
    } else {
        auto it = std::find_if(p.mails.begin(), p.mails.end(), [&](const GameMail& m) { return m.id == mailId; });
        if (it == p.mails.end())
            result = game_result::NoMail;
        else if (it->mail_state == 2)
            result = game_result::Looted;
        else
            loot.push_back(&*it);
    }
    if (result != game_result::Succeed) {
        out.pushes.push_back(Make("sMailAttachmentLoot",
                                  {{"result", result}, {"mailId", mailId}, {"attachmentList", ordered_json::array()}}));
        return out;
    }
    const std::int64_t expBefore = p.role.Exp;
    std::int64_t gold = 0;
    std::vector<GameAttachment> all;
    std::vector<const GameMail*> changed;
    // The pointers in loot lead into p.mails and stay valid, because AddPieces changes the relics
    // and Exp but not the mails.
    for (auto* m : loot) {
        for (const auto& a : m->attachments) {
            all.push_back(a);
            // Gold is summed over all mails and booked once below, so the client gets a single
            // gold push. Relic pieces are added at once and reported as one Exp change.
            if (a.cfgId == kGoldAttachment)
                gold += a.amount;
            else
                AddPieces(p, a.cfgId, a.amount);
        }
        m->mail_state = 2;
        changed.push_back(m);
    }
    p.role.Gold += gold;
    GoldPush(p, gold, out);
    ExpPush(p, expBefore, out);
    out.pushes.push_back(Make("sMailAttachmentLoot", {{"result", game_result::Succeed},
                                                      {"mailId", mailId},
                                                      {"attachmentList", AttachmentsJson(all)}}));
    // The mails' new states, merged silently by the client.
    out.pushes.push_back(MailsPush(changed, 2));
    return out;
}

GameAnswer GameServerWorld::RewardAd(GamePlayer& p) {
    GameAnswer out;
    // There is no reply of its own: the client hears of it through a task update, or not at all
    // when no advertisement task moves. The count goes back to 0 when Refresh sees a new day.
    p.role.DailyAdVideoPlayedTimes += 1;
    ProgressTasks(p, task_type::Advertisment, [](int progress) { return progress + 1; }, out);
    return out;
}

}  // namespace peers
