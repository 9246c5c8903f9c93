/*
 * Keeps the client's copy of the role record and the server's clock, and turns server messages
 * into changes of that copy. Start binds a handler per event. Login then runs as a chain:
 * OnConnected sends the login, the answer leads either through account creation or straight to the
 * load-finish request, and the reply to that ends it. The hall handlers check the result code,
 * fetch the record through RoleFor and store the new values before raising events about them. The
 * derived getters compute from that record, the clock and the config tables, and two cached lists
 * are rebuilt after a handler has emptied them.
 */
#include "game/PlayerStorage.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "app/TextFormat.h"
#include "app/Upward.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/Protocols.h"
#include "game/PlayerAccountStorage.h"
#include "game/RelicStorage.h"
#include "game/IScreenServices.h"
#include "game/StorageRequest.h"
#include "game/StorageText.h"
#include "game/TaskStorage.h"

MUSEUM_REGISTER_TYPE(PlayerStorage, engine::Behaviour);

using namespace storagetext;

namespace {

constexpr int64_t c_OneDaySeconds = CommonDefinde::OneDaySeconds;

// Most callers pass Level(), which before the first role record is an empty record's value, so
// those getters throw unless the table has a row for it.
const level& LevelRow(int32_t id) {
    const auto row = ConfigHelper::Get<level>(id);
    if (!row) throw std::runtime_error("no \"level\" row " + std::to_string(id));
    return *row;
}

// Two lookups: the level's row names an appearance id, and that id selects the row. If level 7 has
// appearance 3, row 3 of the second table is returned, so several levels can share one look.
const hall_appearance& AppearanceRow(int32_t levelId) {
    const int32_t id = LevelRow(levelId).appearance;
    const auto row = ConfigHelper::Get<hall_appearance>(id);
    if (!row) throw std::runtime_error("no \"hall_appearance\" row " + std::to_string(id));
    return *row;
}

}  // namespace

// ---- engine hooks

void PlayerStorage::Awake() { ClaimInstance(this); }

void PlayerStorage::Start() {
    // A duplicate that did not win the claim in Awake must not listen, or each message would be
    // applied twice.
    if (!IsInstance(this)) return;
    while (!FameTipsQueue.empty()) FameTipsQueue.pop();
    Listen(GameEvents::Connected, this, &PlayerStorage::OnConnected);
    Listen(GameEvents::sNoUser, this, &PlayerStorage::OnNoUser);
    Listen(GameEvents::sCreateAccount, this, &PlayerStorage::OnCreateAccount);
    Listen(GameEvents::sExistUser, this, &PlayerStorage::OnExistUser);
    Listen(GameEvents::sExpUpdate, this, &PlayerStorage::OnExpUpdate);
    Listen(GameEvents::sExtend, this, &PlayerStorage::OnExtend);
    Listen(GameEvents::sExtendImmediately, this, &PlayerStorage::OnExtendImmediately);
    Listen(GameEvents::sExtendLoot, this, &PlayerStorage::OnExtendLoot);
    Listen(GameEvents::sExtendLootStatusUpdate, this, &PlayerStorage::OnExtendLootStatusUpdate);
    Listen(GameEvents::sGoldUpdate, this, &PlayerStorage::OnGoldUpdate);
    Listen(GameEvents::sLoadFinish, this, &PlayerStorage::OnLoadFinish);
    Listen(GameEvents::sRoleData, this, &PlayerStorage::OnRoleData);
    Listen(GameEvents::sServerTimestamp, this, &PlayerStorage::OnServerTimestamp);
    Listen(GameEvents::sSettleAFK, this, &PlayerStorage::OnSettleAFK);
    Listen(GameEvents::ResetHallItems, this, &PlayerStorage::OnResetHallItems);
}

void PlayerStorage::OnDestroy() {
    // The handlers are bound to this object, so they have to be removed before it goes away.
    UnlistenAll();
}

// ---- the role record

const RoleData& PlayerStorage::Role() const {
    // Static, so the reference handed out stays valid when there is no record.
    static const RoleData s_empty{};
    return m_RoleData ? *m_RoleData : s_empty;
}

// Handlers that change the record go through here and return early on null, while reads use Role()
// and never fail for want of a record.
RoleData* PlayerStorage::RoleFor(const char* what) {
    if (m_RoleData) return &*m_RoleData;
    engine::Debug::LogError(std::string("PlayerStorage: ") + what + " before \"sRoleData\"; dropped");
    return nullptr;
}

void PlayerStorage::SetGuide(int32_t guide) {
    if (RoleData* role = RoleFor("setting the guide")) role->Guide = guide;
}

// ---- requests

void PlayerStorage::RequestLogin() {
    // The frame key switches to the shared secret when the connection queues
    // this frame, so no reply is read with the zero key.
    LoginProtocol msg;
    msg.password = "";
    msg.roleId = m_PlayerId;
    SendRequest(msg);
}

void PlayerStorage::RequestCreateAccount() {
    CreateAccountProtocol msg;
    // The name comes from the account storage at the moment of sending, so it must be set there
    // before the server answers that there is no user.
    msg.nickName = PlayerAccountStorage::Instance()->NickName;
    msg.password = "";
    SendRequest(msg);
}

// Third step of the login, reached from both OnCreateAccount and OnExistUser.
void PlayerStorage::RequestLoadFinish() {
    LoadFinishProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestExtend() {
    ExtendProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestExtendImmediately() {
    ExtendImmediatelyProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestExtendLoot() {
    ExtendLootProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestSettleAfk() {
    SettleAFKProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestUpdateGuide(const std::string& guideKey) {
    int32_t guide = 0;
    const char* end = guideKey.data() + guideKey.size();
    auto [ptr, ec] = std::from_chars(guideKey.data(), end, guide);
    // The whole key must be consumed: "12a" stops at the "a" and is refused, as are " 12" and
    // "+12", which from_chars does not accept. A number beyond int32 sets ec. "-9" passes.
    if (guideKey.empty() || ec != std::errc() || ptr != end) {
        engine::Debug::LogError("PlayerStorage: guide key \"" + guideKey + "\" is not a number; not sent");
        return;
    }
    GuideUpdateProtocol msg;
    msg.guide = guide;
    SendRequest(msg);
}

void PlayerStorage::RequestServerTimestamp() {
    ServerTimestampProtocol msg;
    SendRequest(msg);
}

void PlayerStorage::RequestRewardAdCompleted() {
    RewardAdCompletedProtocol msg;
    SendRequest(msg);
}

engine::Routine PlayerStorage::RewardAdCompleted() {
    // The routine outlives this call by up to a frame, so it holds a reference it can test
    // afterwards instead of relying on this.
    engine::Ref<PlayerStorage> self(this);
    // Without a role record only the count is skipped; the task update, the event and the request
    // still follow.
    if (RoleData* role = RoleFor("an advert completion")) role->DailyAdVideoPlayedTimes += 1;
    TaskStorage::Instance()->UpdateAdTask();
    EventHelper::Emit(GameEvents::TaskRefresh);
    co_await engine::EndOfFrame{};
    // Nothing is sent if the storage has gone by the end of the frame.
    if (PlayerStorage* storage = self.get()) storage->RequestRewardAdCompleted();
}

// ---- derived values

int32_t PlayerStorage::GetIncomeByLevel(int32_t lv) const { return LevelRow(lv).idle_reward; }

std::string PlayerStorage::Title() const { return CommonDefinde::LanguageText(LevelRow(Level()).title); }

int32_t PlayerStorage::ExtendLoot() const { return LevelRow(Level()).up_reward; }

int32_t PlayerStorage::AfkLootPerDay() const { return LevelRow(Level()).idle_reward; }

// Integer division drops the remainder: a daily 100 gives 4 an hour. AfkLootTotal therefore starts
// from the daily figure, not from this one.
int64_t PlayerStorage::AfkLootPerHour() const { return static_cast<int64_t>(AfkLootPerDay()) / 24; }

int32_t PlayerStorage::AfkTimeSpan() const {
    const uint32_t last = LastSettleTimestamp();
    // Both times are unsigned, so subtracting a later settlement would wrap to a huge span and
    // show the full cap instead of 0.
    if (m_ServerTimestamp < last) return 0;
    const uint32_t span = m_ServerTimestamp - last;
    const auto cap = static_cast<uint32_t>(CommonDefinde::TwelveHours);
    // The cap is applied before the cast, which keeps the result within int32_t.
    return static_cast<int32_t>(std::min(span, cap));
}

int64_t PlayerStorage::AfkLootTotal() const {
    // A settle time of 0 means nothing has been settled yet, so a fixed starting amount replaces
    // the calculation. It also covers an absent record if that field defaults to 0.
    if (LastSettleTimestamp() == 0) return CommonDefinde::FisrtDungeonGold();
    const int64_t perDay = AfkLootPerDay();
    const int64_t span = AfkTimeSpan();
    // Multiplying before dividing keeps the fraction of a day. With 2400 a day, 3600 seconds and a
    // day of 86400, this adds 100 to the gold carried in LastLevelGold; dividing first would add
    // 0.
    return LastLevelGold() + perDay * span / c_OneDaySeconds;
}

int32_t PlayerStorage::DailyTaskRereshTimeSpan() const {
    // Worked out in signed 64 bits, so a clock already past the end of the stored day gives a
    // negative span, not a wrapped one.
    return static_cast<int32_t>(static_cast<int64_t>(m_ServerDateTimestamp) + c_OneDaySeconds -
                                static_cast<int64_t>(m_ServerTimestamp));
}

// Rounds the saved number up to the next step the guide can start from: 5 gives "6", 7 gives "8",
// 10 gives "11", and everything from 12 on gives "15".
std::optional<std::string> PlayerStorage::GuideKey() const {
    const int32_t guide = Guide();
    if (guide < 5) return std::nullopt;
    if (guide <= 6) return "6";
    if (guide <= 8) return "8";
    if (guide == 9) return "9";
    if (guide <= 11) return "11";
    return "15";
}

const std::vector<int32_t>& PlayerStorage::GetRelicPillarLevelList() {
    // An empty list is the only sign of a missing cache, so a row whose counts are all zero is
    // worked out again on every call.
    if (!m_LevelList.empty()) return m_LevelList;
    const hall_appearance& row = AppearanceRow(Level());
    // The order matters: index i stands for level 4 - i, which puts the highest first.
    const int32_t counts[] = {row.level_4, row.level_3, row.level_2, row.level_1};
    std::vector<int32_t> list;
    // Counts of 1, 0, 2 and 1 give the list 4, 2, 2, 1. A negative count is taken as 0, since
    // insert needs a valid number of copies.
    for (int i = 0; i < 4; ++i) list.insert(list.end(), std::max(counts[i], 0), 4 - i);
    m_LevelList = std::move(list);
    return m_LevelList;
}

// Ranks pointers to avoid copying every relic, then copies just the winners. The cached list holds
// copies, so later changes to a relic show only after OnResetHallItems or OnExtend clears it.
const std::vector<RelicData>& PlayerStorage::GetRelicDisplay() {
    if (!m_RelicList.empty()) return m_RelicList;
    const int32_t num = AppearanceRow(Level()).num;
    struct Ranked {
        int64_t fame;
        const RelicData* relic;
    };
    std::vector<Ranked> ranked;
    for (auto& [id, relic] : RelicStorage::Instance()->m_RelicMap) ranked.push_back({relic.GetRelicFame(), &relic});
    // Stable, so relics of equal fame keep the order of the map walk and do not swap places
    // between rebuilds.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.fame > b.fame; });
    std::vector<RelicData> list;
    for (const Ranked& r : ranked) {
        // Stops at the hall's number, or earlier when fewer relics are owned; a number of 0 or
        // less displays none.
        if (static_cast<int32_t>(list.size()) >= num) break;
        list.push_back(*r.relic);
    }
    m_RelicList = std::move(list);
    return m_RelicList;
}

void PlayerStorage::AdvanceGuideFrom(const std::string& step, int32_t guide) {
    // Does nothing when no screen service is found or the guide stands at another step, so a
    // repeated reply does not push the guide on twice.
    if (!FindUpward<IScreenServices>() || CallUpward(&IScreenServices::GuideCurrentKey) != step) return;
    CallUpward(&IScreenServices::GuideNext);
    // GuideNext has to run first, because the key read here is the new step that goes to the
    // server. The local number is the caller's value, not this key.
    RequestUpdateGuide(CallUpward(&IScreenServices::GuideCurrentKey));
    SetGuide(guide);
}

// ---- login listeners

void PlayerStorage::OnConnected() {
    m_PlayerId = PlayerAccountStorage::Instance()->PlayerId;
    // Without a positive id no login is sent, and the chain waits here.
    if (m_PlayerId <= 0) return;
    EventHelper::Emit(GameEvents::LoginProgress, 0.6f);
    RequestLogin();
}

void PlayerStorage::OnNoUser() { RequestCreateAccount(); }

void PlayerStorage::OnCreateAccount(CreateAccountProtocol* msg) {
    // Only result 1 stops the chain; other values go on to loading.
    if (msg->result == 1) {
        engine::Debug::Log("the nickname has been registed");
        Notice("the nickname has been registed");
        return;
    }
    RequestLoadFinish();
}

void PlayerStorage::OnExistUser(ExistUserProtocol* msg) {
    if (msg->nStatus == 2) {
        engine::Debug::Log("your account is banning");
        Notice("your account is banning");
        return;
    }
    EventHelper::Emit(GameEvents::LoginProgress, 0.9f);
    RequestLoadFinish();
}

void PlayerStorage::OnLoadFinish(LoadFinishProtocol* msg) {
    if (msg->result == 1) {
        Notice("data error!");
        return;
    }
    EventHelper::Emit(GameEvents::LoginProgress, 1.0f);
}

// ---- hall listeners

void PlayerStorage::OnExtend(ExtendProtocol* msg) {
    // Raised before the result is looked at, so the loading state ends on failure as well.
    EventHelper::Emit(GameEvents::LoadingFinish);
    switch (msg->result) {
        case 1: Notice("data error!"); return;
        case 2:
        case 4: return;
        case 3: Notice(CommonDefinde::LanguageText(906)); return;
        default: break;
    }
    RoleData* role = RoleFor("\"sExtend\"");
    if (!role) return;
    role->ExtendFinishTimestamp = msg->extendFinishTimestamp;
    role->ExtendLootStatus = msg->extendLootStatus;
    role->LastLevelGold = msg->lastLevelGold;
    // Taken before the level is overwritten, because the event reports both the old and the new
    // one.
    const int32_t before = role->Level;
    role->Level = msg->level;
    EventHelper::Emit(GameEvents::ExtendedResponse, before, msg->level);
    EventHelper::Emit(GameEvents::ExtendResponse);
    // Pillar counts and the number of displayed relics both depend on the level, so a new level
    // makes both lists out of date.
    m_LevelList.clear();
    m_RelicList.clear();
    AdvanceGuideFrom("6", 6);
}

void PlayerStorage::OnExtendImmediately(ExtendImmediatelyProtocol* msg) {
    EventHelper::Emit(GameEvents::LoadingFinish);
    switch (msg->result) {
        case 1:
        case 3: Notice("data error!"); return;
        case 2: Notice(CommonDefinde::LanguageText(901)); return;
        default: break;
    }
    // This reply carries no level, so the level and the lists built from it stay as they are.
    RoleData* role = RoleFor("\"sExtendImmediately\"");
    if (!role) return;
    role->ExtendFinishTimestamp = msg->extendFinishTimestamp;
    role->ExtendLootStatus = msg->extendLootStatus;
    EventHelper::Emit(GameEvents::ExtendState);
}

void PlayerStorage::OnExtendLoot(ExtendLootProtocol* msg) {
    EventHelper::Emit(GameEvents::LoadingFinish);
    if (!LootSucceeded(msg->result)) return;
    RoleData* role = RoleFor("\"sExtendLoot\"");
    if (!role) return;
    role->ExtendLootStatus = msg->extendLootStatus;
    // The reply has no finish time, so the server's current time is stored, which leaves no time
    // to wait.
    role->ExtendFinishTimestamp = m_ServerTimestamp;
    EventHelper::Emit(GameEvents::ExtendState);
    AdvanceGuideFrom("8", 8);
}

void PlayerStorage::OnExtendLootStatusUpdate(ExtendLootStatusUpdateProtocol* msg) {
    RoleData* role = RoleFor("\"sExtendLootStatusUpdate\"");
    if (!role) return;
    role->ExtendLootStatus = msg->extendLootStatus;
    if (msg->isTaskLoot) {
        // Spans wrap like the server's 32-bit numbers: a finish time already
        // past reads as a negative span, which counts down as the empty text.
        const auto before = static_cast<int32_t>(role->ExtendFinishTimestamp - m_ServerTimestamp);
        // The comparison comes first because the subtraction is unsigned: a finish at 900 with the
        // clock at 1000 gives 0 here.
        const int32_t after = msg->extendFinishTimestamp >= m_ServerTimestamp
                                  ? static_cast<int32_t>(msg->extendFinishTimestamp - m_ServerTimestamp)
                                  : 0;
        Notice(TextFormat::Format(CommonDefinde::LanguageText(907), {CountDown(before), CountDown(after)}), "", 2.15f);
    }
    // Stored after the notice, which still needs the old finish time for its first number.
    role->ExtendFinishTimestamp = msg->extendFinishTimestamp;
    EventHelper::Emit(GameEvents::ExtendState);
}

void PlayerStorage::OnSettleAFK(SettleAFKProtocol* msg) {
    // On these results the record is left untouched, so the idle gold keeps counting from the old
    // settlement.
    if (msg->result == 1 || msg->result == 2) return;
    RoleData* role = RoleFor("\"sSettleAFK\"");
    if (!role) return;
    role->LastSettleTimestamp = msg->lastSettleTimestamp;
    role->LastLevelGold = msg->lastLevelGold;
}

void PlayerStorage::OnGoldUpdate(GoldUpdateProtocol* msg) {
    RoleData* role = RoleFor("\"sGoldUpdate\"");
    if (!role) return;
    const int64_t before = role->Gold;
    role->Gold = msg->currentGold;
    EventHelper::Emit(GameEvents::UpdateGold, static_cast<int64_t>(msg->variance));
    // Spending raises the event but shows no notice. The test compares the stored balance with the
    // new one, while the text shows the server's variance.
    if (role->Gold > before) Notice(TextFormat::Format("+{0}", {std::to_string(msg->variance)}), "icon_coin");
}

void PlayerStorage::OnExpUpdate(ExpUpdateProtocol* msg) {
    RoleData* role = RoleFor("\"sExpUpdate\"");
    if (!role) return;
    // Fame is 64-bit; the top bar's tips are 32-bit, so a larger gain is
    // shown at the limit rather than wrapped.
    const int64_t gain64 = msg->currentExp - role->Exp;
    const auto gain = static_cast<int32_t>(
        std::clamp<int64_t>(gain64, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    role->Exp = msg->currentExp;
    role->Level = msg->level;
    // Going from 500 to 650 queues 150. A loss is queued as a negative number, and an unchanged
    // total adds no tip.
    if (gain != 0) FameTipsQueue.push(gain);
}

void PlayerStorage::OnRoleData(RoleDataProtocol* msg) {
    if (!msg->roleData) {
        engine::Debug::LogError("PlayerStorage: \"sRoleData\" without a role record; dropped");
        return;
    }
    // Replaces the whole record with a copy, since the message is only valid during the emission.
    // Local changes such as SetGuide are overwritten.
    m_RoleData = *msg->roleData;
    EventHelper::Emit(GameEvents::ExtendResponse);
}

void PlayerStorage::OnServerTimestamp(ServerTimestampProtocol* msg) {
    const uint32_t oldDate = m_ServerDateTimestamp;
    m_ServerTimestamp = msg->time;
    m_ServerDateTimestamp = msg->date;
    // A new date means the server's day has changed, so the tasks are fetched again. The first
    // push has an old date of 0 and does not count as a change.
    if (oldDate != 0 && oldDate != m_ServerDateTimestamp) TaskStorage::Instance()->RequestTaskData();
}

// Only empties the cache; the next GetRelicDisplay call does the ranking.
void PlayerStorage::OnResetHallItems() { m_RelicList.clear(); }
