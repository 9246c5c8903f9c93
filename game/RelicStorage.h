#pragma once
// The player's relic collection and the result of the last excavation. Sends
// the excavation and promotion requests, applies the server's answers and
// feeds the loot reveal: the relics of an excavation (and of mail
// attachments) are queued one by one, and a successful excavation switches
// to the status "RelicLootStatus", whose window takes them from the queue.
//
// Events raised: "loading_finish", "reset_hall_items", "promote_response"
// (RelicData before, RelicData after), "relic_promoted" (int id),
// "reset_relics", "update_exp", "mail_refresh". Main thread only.

#include <cstdint>
#include <map>
#include <queue>
#include <vector>

#include "game/BaseStorage.h"
#include "game/RelicData.h"
#include "game/OrderedMap.h"
#include "game/SceneSingleton.h"

class ExcavateProtocol;
class MailAttachmentLootProtocol;
class PromoteRelicProtocol;
class RelicDataProtocol;

class RelicStorage : public BaseStorage, public SceneSingleton<RelicStorage> {
public:
    // Relic type standing for every type in the storage views.
    static constexpr int32_t c_AllTypes = 7;

    // The collection by relic id, in the order the ids were first added.
    OrderedMap<int32_t, RelicData> m_RelicMap;
    // Caches of the "gem_info" row counts: per relic type (empty = not
    // built) and in all (0 = not counted).
    std::map<int32_t, int32_t> m_RelicMaxCountMap;
    int32_t m_RelicTotalCount = 0;
    // The count of the last successful excavation, as the server reported it.
    int32_t m_ExcavateTimes = 1;
    // Relic ids added since the loot was last cleared, in order, and the same
    // ids waiting to be revealed.
    std::vector<int32_t> m_ExcavateLootList;
    std::queue<int32_t> m_ExcavateLootQueue;

    // Empties the loot, then sends "cExcavate" with times (1 or 10).
    void RequestExcavate(int32_t times);
    void RequestPromote(int32_t relicCfgId);

    // The owned record of that id, or null.
    const RelicData* GetRelicById(int32_t relicId) const { return m_RelicMap.Find(relicId); }
    const OrderedMap<int32_t, RelicData>& RelicMap() const { return m_RelicMap; }
    // The owned (id, record) entries of one relic type in collection order,
    // every entry for type 7; a view read when enumerated.
    auto GetRelicMap(int32_t relicType) const {
        return m_RelicMap.Where([relicType](const auto& entry) {
            return relicType == c_AllTypes || entry.second.GetRelicType() == relicType;
        });
    }
    // Number of "gem_info" rows of that type (all rows for type 7), counted
    // once and cached. Throws std::out_of_range for a type without rows.
    int32_t GetRelicMaxCountByType(int32_t relicType);

    int32_t ExcavateTimes() const { return m_ExcavateTimes; }
    const std::vector<int32_t>& ExcavateLoot() const { return m_ExcavateLootList; }
    int32_t LootQueueCount() const { return static_cast<int32_t>(m_ExcavateLootQueue.size()); }
    // Takes the next id to reveal; -1 when the queue is empty.
    int32_t FirstRelic();
    // The highest rarity (id / 1000) in the loot list, at least 2.
    int32_t BestRare() const;
    // Adds pieces (a new relic starts at star 1) and queues the id for the reveal.
    void AddRelic(int32_t cfgId, int32_t amount);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnExcavate(ExcavateProtocol* msg);
    void OnMailAttachmentLoot(MailAttachmentLootProtocol* msg);
    void OnPromoteRelic(PromoteRelicProtocol* msg);
    void OnRelicData(RelicDataProtocol* msg);

private:
    void ClearLoot();

};
