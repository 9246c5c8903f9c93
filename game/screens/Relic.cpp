#include "game/screens/Relic.h"

#include <string>

#include "engine/TypeRegistry.h"
#include "game/RelicData.h"
#include "game/screens/RelicIcon.h"

MUSEUM_REGISTER_TYPE(Relic, UIBase);

void Relic::OnInit() {
    engine::GameObject* stars = GetChildObject("Stars");
    for (size_t k = 0; k < m_StarList.size(); ++k) {
        engine::Transform* star = stars->transform()->Find("Image_Star" + std::to_string(k));
        m_StarList[k] = engine::Ref<engine::GameObject>(star ? star->gameObject() : nullptr);
    }
    m_RelicIcon = engine::Ref<RelicIcon>(dynamic_cast<RelicIcon*>(GetUIBase("Image_Relic_Icon")));
}

void Relic::Refresh(RelicData relic, uint8_t promoteType) {
    const auto cfg = relic.GetRelicCfg();
    if (!cfg) return;
    m_RelicId = relic.cfgId;
    if (RelicIcon* icon = m_RelicIcon.get()) icon->Refresh(relic);
    SetImageSprite("Image_Rare_Frame", cfg->RareFramePath());
    SetText("Text_Name", cfg->name);
    const int shown = promoteType == 6 ? 1 : relic.star;
    for (size_t k = 0; k < m_StarList.size(); ++k)
        if (engine::GameObject* star = m_StarList[k].get()) star->SetActive(static_cast<int>(k) < shown);
}
