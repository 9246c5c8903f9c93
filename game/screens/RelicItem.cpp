/*
 * Shows one recycled row of relic cards and keeps them current while the row is in view.
 * SetContent draws the given records and maps each relic id to its card; a promotion event uses
 * that map to redraw the one card concerned. The life-cycle hooks all lead to starting or stopping
 * one subscription.
 */
#include "game/screens/RelicItem.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"
#include "game/screens/Relic.h"

MUSEUM_REGISTER_TYPE(RelicItem, ReusingScrollItemBase);

namespace {
std::string CardName(int k) { return "Relic" + std::to_string(k); }
}  // namespace

void RelicItem::OnInit() {
    m_RelicMap.clear();
    // The list initialises the cell, not its cards: they bind their buttons here
    // (and again after the cell comes back from the pool, which disposed them).
    for (int k = 0; k < c_CardCount; ++k)
        if (auto* card = dynamic_cast<Relic*>(GetUIBase(CardName(k)))) AddLifeCycleComponent(card);
    OnEnter();
}

void RelicItem::OnEnter() {
    // OnInit, OnEnter and OnShow can all come here for the same row; the flag keeps a repeat from
    // subscribing again.
    if (m_Listening) return;
    EventHelper::On(GameEvents::RelicPromoted, this, &RelicItem::OnPromoted);
    m_Listening = true;
}

void RelicItem::StopListening() {
    if (!m_Listening) return;
    EventHelper::Off(GameEvents::RelicPromoted, this, &RelicItem::OnPromoted);
    m_Listening = false;
}

void RelicItem::OnShow() { OnEnter(); }
void RelicItem::OnHide() { StopListening(); }
void RelicItem::OnExit() { StopListening(); }
void RelicItem::OnUIDestroy() { StopListening(); }
void RelicItem::OnDestroy() { StopListening(); }

void RelicItem::SetContent(int index, const ReusingRow& data) {
    m_index = index;
    m_RelicMap.clear();  // the cards of the row shown before recycling are not ours any more
    int count = 0;
    for (const auto& [name, value] : data) {
        const auto* relic = std::any_cast<RelicData>(&value);
        auto* card = dynamic_cast<Relic*>(GetUIBase(name));
        // Counted before the check, so a bad entry still takes up its place when the unused cards
        // are hidden.
        ++count;
        if (!relic || !card) {
            engine::Debug::LogError("RelicItem SetContent: no relic card or record for " + name);
            continue;
        }
        card->Refresh(*relic, RelicCardMode::StorageRoom);
        card->gameObject()->SetActive(true);
        m_RelicMap[relic->cfgId] = card;
    }
    // Relies on the row being filled from Relic0 upward without gaps: two entries hide Relic2 and
    // Relic3.
    for (int k = count; k < c_CardCount; ++k) SetActive(CardName(k), false);
}

void RelicItem::OnPromoted(int relicId) {
    auto it = m_RelicMap.find(relicId);
    if (it == m_RelicMap.end()) return;
    Relic* card = it->second.get();
    // Read from storage because the row data is a copy made before the promotion.
    const RelicData* now = StorageHelper::Relic()->GetRelicById(relicId);
    if (card && now) card->Refresh(*now, RelicCardMode::StorageRoom);
}
