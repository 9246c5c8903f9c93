/*
 * Lays out the hall from two lists of the player's storage, pillar levels and displayed relics,
 * matched by index. The number of levels decides how many slots are shown; the lowest shown pillar
 * sets the hall's height, and the others are stretched down to its base. The resulting height is
 * then applied and its difference from the full height is emitted to listeners. The relic stand
 * works apart from this: it draws one relic and opens the promotion window for it.
 */
#include "game/screens/HallItem.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/PlayerStorage.h"
#include "game/screens/Relic.h"
#include "game/screens/RelicIcon.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

MUSEUM_REGISTER_TYPE(PillarItem, UIBase);
MUSEUM_REGISTER_TYPE(HallItem, UIBase);
MUSEUM_REGISTER_TYPE(HallRelic, UIBase);

namespace {
std::string Slot(int i) { return "Image_Pillar" + std::to_string(i); }
// Axis 1 is the vertical one, so the width stays as it is.
void SetHeight(engine::RectTransform* rt, float height) { rt->SetSizeWithCurrentAnchors(1, height); }
}  // namespace

void PillarItem::Refresh(const RelicData* relic) {
    // The card is filled before it is shown, so it does not appear with the relic it held earlier.
    if (relic)
        if (auto* card = dynamic_cast<Relic*>(GetUIBase("Relic"))) card->Refresh(*relic, RelicCardMode::HallPillar);
    SetActive("Relic", relic != nullptr);
}

void HallItem::Refresh() {
    float height = c_HallHeight;
    PlayerStorage* player = StorageHelper::Player();
    const std::vector<RelicData> relics = player->GetRelicDisplay();
    const std::vector<int32_t> pillars = player->GetRelicPillarLevelList();
    int n = static_cast<int>(pillars.size());
    if (n > c_PillarSlots) {
        engine::Debug::LogError("HallItem: " + std::to_string(n) + " pillars, the hall has " +
                                std::to_string(c_PillarSlots) + " slots");
        n = c_PillarSlots;
    }
    if (n > 0) ShowHall(relics, pillars, height);
    // Slots past the last pillar are hidden because an earlier refresh may have shown them.
    for (int i = n; i < c_PillarSlots; ++i) SetActive(Slot(i), false);
    SetHeight(RectTransform(), height);
    // With no pillars the height is still the full 3000 and the offset is 0; a height of 2140
    // gives an offset of 860.
    EventHelper::Emit(GameEvents::ResetHallContent, c_HallHeight - height);
}

// Needs at least one pillar, since the last one is looked up at n - 1; Refresh checks this before
// the call.
void HallItem::ShowHall(const std::vector<RelicData>& relics, const std::vector<int32_t>& pillars, float& height) {
    const int n = std::min(static_cast<int>(pillars.size()), c_PillarSlots);
    engine::RectTransform::SyncTree(transform());  // local positions from the anchored ones
    engine::RectTransform* last = GetRectTransform(Slot(n - 1));
    const float y = last->localPosition().y;
    const float h = last->rect().height;
    // For a last pillar at y -2000 with height 500 and scale 1, the hall becomes 500 + 2000 - 360
    // = 2140 high.
    height = h * last->localScale().y - y - 360;
    for (int i = 0; i < n; ++i) {
        engine::RectTransform* slot = GetRectTransform(Slot(i));
        // A pillar without a relic at its index is still drawn, with its card hidden.
        if (auto* pillar = dynamic_cast<PillarItem*>(GetUIBase(Slot(i))))
            pillar->Refresh(i < static_cast<int>(relics.size()) ? &relics[size_t(i)] : nullptr);
        // The distance down to the last pillar is in the parent's units, so it is divided by the
        // slot's own scale before it becomes a height. With the last pillar at y -2000 and 500
        // high, a slot at y -400 and scale 1 becomes 1600 + 500 = 2100 high; the last pillar keeps
        // its 500.
        SetHeight(slot, (slot->localPosition().y - y) / slot->localScale().y + last->rect().height);
        SetActive(Slot(i), true);
        const int32_t level = pillars[size_t(i)];
        // Levels count from 1 and the sprite table from 0, so level 1 takes entry 0. The slot has
        // been shown by now, so a level outside the table leaves it visible with the sprite it
        // had.
        if (level < 1 || level > static_cast<int32_t>(CommonDefinde::RelicPillarImg.size())) {
            engine::Debug::LogError("HallItem: pillar level " + std::to_string(level) + " has no sprite");
            continue;
        }
        SetImageSprite(Slot(i), CommonDefinde::RelicPillarImg[size_t(level - 1)], false);
    }
}

void HallRelic::OnInit() {
    m_StarList.clear();
    engine::GameObject* stars = GetChildObject("Stars");
    for (int i = 0; i < 5; ++i) {
        engine::Transform* t = stars->transform()->Find("Image_Star" + std::to_string(i));
        // A missing star is stored as null to keep the list index equal to the star number;
        // Refresh skips it.
        m_StarList.emplace_back(t ? t->gameObject() : nullptr);
    }
}

// A relic without a configuration row leaves the stand and its id unchanged. With star = 3, stars
// 0 to 2 are lit and 3 and 4 are hidden.
void HallRelic::Refresh(RelicData relic) {
    if (!relic.GetRelicCfg()) return;
    m_RelicId = relic.cfgId;
    m_RelicIcon = dynamic_cast<RelicIcon*>(GetUIBase("Image_Relic_Icon"));
    if (RelicIcon* icon = m_RelicIcon.get()) icon->Refresh(relic);
    for (int i = 0; i < static_cast<int>(m_StarList.size()); ++i)
        if (engine::GameObject* star = m_StarList[size_t(i)].get()) star->SetActive(i < relic.star);
}

void HallRelic::OnClickButtonRelic() {
    if (UIWindowBase* window = UIManager::OpenUIWindow("RelicPromoteWindow")) window->Refresh({int(m_RelicId)});
}
