/*
 * Draws the large card of one relic from its record and table row. OnInit looks up the stars and
 * the icon once and Refresh uses those references, so initialisation has to come first for either
 * to be updated. Both table checks stand before the first change, so a rejected relic leaves the
 * earlier card whole.
 */
#include "game/screens/RelicLoot.h"

#include <string>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/RelicData.h"
#include "game/screens/RelicIcon.h"

MUSEUM_REGISTER_TYPE(RelicLoot, UIBase);

void RelicLoot::OnInit() {
    engine::GameObject* stars = GetChildObject("Stars");
    for (size_t k = 0; k < m_StarList.size(); ++k) {
        engine::Transform* star = stars->transform()->Find("Image_Star" + std::to_string(k));
        m_StarList[k] = engine::Ref<engine::GameObject>(star ? star->gameObject() : nullptr);
    }
    m_RelicIcon = engine::Ref<RelicIcon>(dynamic_cast<RelicIcon*>(GetUIBase("Image_Relic_Icon")));
}

void RelicLoot::OnUIDestroy() { RemoveAllListener(); }

void RelicLoot::Refresh(RelicData relic, uint8_t operate) {
    const auto cfg = relic.GetRelicCfg();
    if (!cfg) {
        engine::Debug::LogWarning("RelicLoot: relic " + std::to_string(relic.cfgId) + " is not in the table; card unchanged");
        return;
    }
    const int32_t rare = cfg->Rare();
    // Rarities 2 to 5 pass. A value such as 1 or 6 leaves before m_RelicId changes, so the id
    // keeps matching the picture.
    if (rare < 2 || rare > 5) {
        engine::Debug::LogWarning("RelicLoot: relic " + std::to_string(relic.cfgId) + " has no rarity; card unchanged");
        return;
    }
    m_RelicId = relic.cfgId;
    if (RelicIcon* icon = m_RelicIcon.get()) icon->Refresh(relic);
    SetImageColor("Image_Dark_Bg", cfg->RareDarkColor());
    SetImageSprite("Image_Rare_Frame", cfg->RareFramePath());
    SetText("Text_Name", cfg->name);
    SetText("Text_Fame", CommonDefinde::LanguageText(104) + " " + std::to_string(relic.GetRelicFame(0, 0)));
    const auto& types = CommonDefinde::Language();
    // Type names sit at 200 plus the type number, so type 3 reads entry 203; a missing entry gives
    // an empty label.
    const auto type = types.find(200 + cfg->Type());
    SetText("Text_Type", type == types.end() ? std::string() : type->second);
    // A three-star relic lights three stars when operate is 1, and one star when it is 2.
    const int shown = operate == 1 ? relic.star : 1;
    for (size_t k = 0; k < m_StarList.size(); ++k)
        if (engine::GameObject* star = m_StarList[k].get()) star->SetActive(static_cast<int>(k) < shown);
}
