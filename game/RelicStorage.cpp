/*
 * Applies the server's answers to the relic collection and queues gained relics for the reveal.
 * The requests leave the collection as it is; it changes when an answer reaches a listener bound
 * in Start. Excavations and mail add pieces through AddRelic, a promotion replaces one record, and
 * a relic list replaces them all. Records get Init before they are stored, because the type views
 * read the cached row. FirstRelic drains only the queue, so BestRare still sees the whole loot
 * during the reveal.
 */
#include "game/RelicStorage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/ApplicationStatusManager.h"
#include "app/Upward.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/JsonFields.h"
#include "game/Protocols.h"
#include "game/IScreenServices.h"
#include "game/StorageRequest.h"
#include "game/StorageText.h"

MUSEUM_REGISTER_TYPE(RelicStorage, engine::Behaviour);

using namespace storagetext;

void RelicStorage::Awake() { ClaimInstance(this); }

void RelicStorage::Start() {
    // An object that is not the claimed instance must not listen, or one answer would be applied
    // by two storages.
    if (!IsInstance(this)) return;
    Listen(GameEvents::sExcavate, this, &RelicStorage::OnExcavate);
    Listen(GameEvents::sMailAttachmentLoot, this, &RelicStorage::OnMailAttachmentLoot);
    Listen(GameEvents::sPromoteRelic, this, &RelicStorage::OnPromoteRelic);
    Listen(GameEvents::sRelicData, this, &RelicStorage::OnRelicData);
}

void RelicStorage::OnDestroy() {
    UnlistenAll();
}

// ---- requests

void RelicStorage::RequestExcavate(int32_t times) {
    ClearLoot();
    ExcavateProtocol msg;
    msg.times = times;
    SendRequest(msg);
}

void RelicStorage::RequestPromote(int32_t relicCfgId) {
    PromoteRelicProtocol msg;
    msg.relicCfgId = relicCfgId;
    SendRequest(msg);
}

// ---- the collection and the loot

void RelicStorage::ClearLoot() {
    m_ExcavateLootList.clear();
    m_ExcavateLootQueue = {};
}

void RelicStorage::AddRelic(int32_t cfgId, int32_t amount) {
    if (RelicData* held = m_RelicMap.Find(cfgId)) {
        held->amount += amount;
    } else {
        RelicData relic;
        relic.cfgId = cfgId;
        relic.amount = amount;
        relic.star = 1;
        // An id without a gem_info row is still stored; its type then reads as 0.
        relic.Init();
        m_RelicMap.Add(cfgId, std::move(relic));
    }
    // One entry per call, not per piece. If an excavation brings 2001 twice and none is held, the
    // record ends with amount 2 and the id is queued twice; 10 pieces from one mail attachment
    // queue it once.
    m_ExcavateLootList.push_back(cfgId);
    m_ExcavateLootQueue.push(cfgId);
}

int32_t RelicStorage::FirstRelic() {
    if (m_ExcavateLootQueue.empty()) return -1;
    const int32_t id = m_ExcavateLootQueue.front();
    m_ExcavateLootQueue.pop();
    return id;
}

int32_t RelicStorage::BestRare() const {
    int32_t best = 2;
    // Integer division drops the last three digits: 2005 and 4012 give 2 and 4, so the result is
    // 4. An empty list, or 1003 alone, leaves 2.
    for (int32_t id : m_ExcavateLootList) best = std::max(best, id / 1000);
    return best;
}

int32_t RelicStorage::GetRelicMaxCountByType(int32_t relicType) {
    const auto* rows = ConfigHelper::GetAll<gem_info>();
    if (relicType == c_AllTypes) {
        if (m_RelicTotalCount == 0 && rows) m_RelicTotalCount = static_cast<int32_t>(rows->size());
        return m_RelicTotalCount;
    }
    // One pass counts every type: rows of types 1, 1 and 3 give 1:2 and 3:1, and asking for type 2
    // then throws. While the table is null the map stays empty, so a later call tries again.
    if (m_RelicMaxCountMap.empty() && rows) {
        for (const auto& [id, row] : *rows) ++m_RelicMaxCountMap[row->Type()];
    }
    auto it = m_RelicMaxCountMap.find(relicType);
    if (it == m_RelicMaxCountMap.end())
        throw std::out_of_range("no \"gem_info\" rows of relic type " + std::to_string(relicType));
    return it->second;
}

// ---- listeners

void RelicStorage::OnExcavate(ExcavateProtocol* msg) {
    EventHelper::Emit(GameEvents::LoadingFinish);
    if (msg->result == 1) return;
    if (msg->result == 2) {
        Notice(CommonDefinde::LanguageText(901));
        return;
    }
    // RequestExcavate has already cleared the loot, but mail attachments handled while the answer
    // was on its way may have added to it.
    ClearLoot();
    m_ExcavateTimes = msg->times;
    if (msg->relicResult)
        for (int32_t id : *msg->relicResult) AddRelic(id, 1);
    EventHelper::Emit(GameEvents::ResetHallItems);
    ApplicationStatusManager::EnterStatus("RelicLootStatus", true);
    const std::string step = CallUpward(&IScreenServices::GuideCurrentKey);
    if (step == "3" || step == "12") CallUpward(&IScreenServices::GuideNext);
}

void RelicStorage::OnPromoteRelic(PromoteRelicProtocol* msg) {
    // A refused promotion releases the loading indicator here; the promotion
    // window releases it for an accepted one.
    switch (msg->result) {
        case 1:
        case 2:
        case 4: EventHelper::Emit(GameEvents::LoadingFinish); return;
        case 3:
            EventHelper::Emit(GameEvents::LoadingFinish);
            Notice("need more chips");
            return;
        // Any result other than 1 to 4 counts as accepted, so the record itself is checked next.
        default: break;
    }
    if (!msg->relicData) {
        engine::Debug::LogError("RelicStorage: \"sPromoteRelic\" accepted without a relic record; dropped");
        EventHelper::Emit(GameEvents::LoadingFinish);
        return;
    }
    RelicData promoted = *msg->relicData;
    RelicData* held = m_RelicMap.Find(promoted.cfgId);
    if (!held) {
        engine::Debug::LogError("RelicStorage: \"sPromoteRelic\" for relic " + std::to_string(promoted.cfgId) +
                                ", which is not in the collection; dropped");
        EventHelper::Emit(GameEvents::LoadingFinish);
        return;
    }
    promoted.Init();
    // A copy, since Set below overwrites the held record. PromoteResponse goes out before Set: for
    // a promotion from star 2 to 3 its listeners get both records while the collection still holds
    // star 2. RelicPromoted and the resets follow Set, so their listeners find star 3.
    const RelicData before = *held;
    EventHelper::Emit(GameEvents::PromoteResponse, before, promoted);
    const int32_t id = promoted.cfgId;
    m_RelicMap.Set(id, std::move(promoted));
    EventHelper::Emit(GameEvents::RelicPromoted, id);
    EventHelper::Emit(GameEvents::ResetRelics);
    EventHelper::Emit(GameEvents::ResetHallItems);
    EventHelper::Emit(GameEvents::UpdateExp);
}

void RelicStorage::OnRelicData(RelicDataProtocol* msg) {
    // Read the whole list first: a text that is no relic list is dropped and
    // the collection kept.
    std::vector<RelicData> relics;
    try {
        relics = JsonFields::ParseList<RelicData>(msg->relics_json, "relics_json");
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("RelicStorage: \"sRelicData\" is dropped: ") + e.what());
        return;
    }
    m_RelicMap.Clear();
    for (RelicData& relic : relics) {
        relic.Init();
        const int32_t id = relic.cfgId;
        // Add refuses an id already present. For 2001, 3004, 2001, 4002 the first two stay and
        // 4002 is never reached.
        if (!m_RelicMap.Add(id, std::move(relic))) {
            engine::Debug::LogError("RelicStorage: \"sRelicData\" holds relic " + std::to_string(id) +
                                    " twice; the rest of the list is dropped");
            return;
        }
    }
}

void RelicStorage::OnMailAttachmentLoot(MailAttachmentLootProtocol* msg) {
    if (msg->result == 1 || msg->result == 2 || msg->result == 3) return;
    // Nothing is cleared here, so these ids join any loot still waiting. Attachments with cfgId 1
    // are kept out of the collection; the others are added as relics.
    if (msg->attachmentList)
        for (const AttachmentData& attachment : *msg->attachmentList)
            if (attachment.cfgId != 1) AddRelic(attachment.cfgId, attachment.amount);
    EventHelper::Emit(GameEvents::MailRefresh);
    EventHelper::Emit(GameEvents::UpdateExp);
}
