#pragma once
// What the game server says about the player: the role record and the
// server's clock. Carries the listeners of the game login, sends the hall
// requests, applies their replies and derives the numbers the hall shows.
// The server decides every result; this storage caches, derives previews
// and raises events on the game event bus.
//
// Events raised: "login_progress" (float 0.6, 0.9, 1), "loading_finish",
// "extend_state", "extend_response", "extended_response" (int level before,
// int level after), "update_gold" (int64_t change), "task_refresh".
//
// The role record is absent until the first "sRoleData"; a message that
// needs it before then is dropped with a logged error, and the reads below
// answer the values of an empty record. Main thread only.

#include <cstdint>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "game/BaseStorage.h"
#include "game/RelicData.h"
#include "game/RoleData.h"
#include "game/SceneSingleton.h"

class CreateAccountProtocol;
class ExistUserProtocol;
class ExpUpdateProtocol;
class ExtendProtocol;
class ExtendImmediatelyProtocol;
class ExtendLootProtocol;
class ExtendLootStatusUpdateProtocol;
class GoldUpdateProtocol;
class LoadFinishProtocol;
class RoleDataProtocol;
class ServerTimestampProtocol;
class SettleAFKProtocol;

class PlayerStorage : public BaseStorage, public SceneSingleton<PlayerStorage> {
public:
    // The role id, copied from the account storage when the game socket opens.
    int64_t m_PlayerId = 0;
    // The server's now and the start of its day, in seconds, from the last
    // "sServerTimestamp"; the date is 0 until the first push.
    uint32_t m_ServerTimestamp = 0;
    uint32_t m_ServerDateTimestamp = 0;
    std::optional<RoleData> m_RoleData;
    // Caches of the hall's pillar levels and displayed relics; empty = rebuild.
    std::vector<int32_t> m_LevelList;
    std::vector<RelicData> m_RelicList;
    // Fame gains waiting to be shown by the top bar (read and replaced there).
    std::queue<int32_t> FameTipsQueue;

    // ---- the role record (an empty record's values while it is absent)
    std::string Name() const { return Role().Name; }
    int64_t Gold() const { return Role().Gold; }
    int64_t Exp() const { return Role().Exp; }
    int32_t Level() const { return Role().Level; }
    int32_t Guide() const { return Role().Guide; }
    // Changes only the local record.
    void SetGuide(int32_t guide);
    uint32_t LastSettleTimestamp() const { return Role().LastSettleTimestamp; }
    uint32_t ExtendFinishTimestamp() const { return Role().ExtendFinishTimestamp; }
    uint8_t ExtendLootStatus() const { return Role().ExtendLootStatus; }
    int64_t LastLevelGold() const { return Role().LastLevelGold; }
    uint32_t ServerTimestamp() const { return m_ServerTimestamp; }

    // ---- requests: sent without waiting; the reply arrives as an event. A
    // request while the socket is closed is logged and goes no further.
    void RequestLogin();
    void RequestCreateAccount();
    void RequestLoadFinish();
    void RequestExtend();
    void RequestExtendImmediately();
    void RequestExtendLoot();
    void RequestSettleAfk();
    // Sends "cGuideUpdate" with guideKey read as a decimal int32; a key that
    // is not one is logged and nothing is sent.
    void RequestUpdateGuide(const std::string& guideKey);
    void RequestServerTimestamp();
    void RequestRewardAdCompleted();

    // Counts one watched advert: adds 1 to the day's advert count, advances the
    // advert tasks, raises "task_refresh", and at the end of the frame sends
    // "cRewardAdCompleted". Run on any host behaviour.
    engine::Routine RewardAdCompleted();

    // ---- derived values, from the role record and the tables at the moment
    // of the call. A missing "level" or "hall_appearance" row throws
    // std::runtime_error.
    int32_t GetIncomeByLevel(int32_t level) const;
    std::string Title() const;
    int32_t ExtendLoot() const;
    int32_t AfkLootPerDay() const;
    int64_t AfkLootPerHour() const;
    // Seconds since the last settlement, 0 when the server time is earlier,
    // at most TwelveHours.
    int32_t AfkTimeSpan() const;
    // Idle gold waiting (64-bit all through).
    int64_t AfkLootTotal() const;
    // Seconds from the server's now to its next day.
    int32_t DailyTaskRereshTimeSpan() const;
    // The guide step at which the hall starts the guide; nothing below 5.
    std::optional<std::string> GuideKey() const;
    // Pillar levels, highest first.
    const std::vector<int32_t>& GetRelicPillarLevelList();
    // The owned relics of highest fame, as many as the hall displays.
    const std::vector<RelicData>& GetRelicDisplay();

    // ---- engine hooks
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- listeners
    void OnConnected();
    void OnNoUser();
    void OnCreateAccount(CreateAccountProtocol* msg);
    void OnExistUser(ExistUserProtocol* msg);
    void OnExpUpdate(ExpUpdateProtocol* msg);
    void OnExtend(ExtendProtocol* msg);
    void OnExtendImmediately(ExtendImmediatelyProtocol* msg);
    void OnExtendLoot(ExtendLootProtocol* msg);
    void OnExtendLootStatusUpdate(ExtendLootStatusUpdateProtocol* msg);
    void OnGoldUpdate(GoldUpdateProtocol* msg);
    void OnLoadFinish(LoadFinishProtocol* msg);
    void OnRoleData(RoleDataProtocol* msg);
    void OnServerTimestamp(ServerTimestampProtocol* msg);
    void OnSettleAFK(SettleAFKProtocol* msg);
    void OnResetHallItems();

private:
    const RoleData& Role() const;
    // The role record for a change made by `what`; null (and an error logged)
    // before the first "sRoleData".
    RoleData* RoleFor(const char* what);
    // Advances the guide when its current step is `step`, reports the new step
    // to the server and sets the local guide number to `guide`.
    void AdvanceGuideFrom(const std::string& step, int32_t guide);

};
