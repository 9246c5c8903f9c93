#include "game/screens/Relic.h"

#include "app/TextFormat.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/screens/RelicIcon.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

MUSEUM_REGISTER_TYPE(Relic, UIBase);

void Relic::OnInit() {
    AddOnClickListener("Button_Promote", InputEventHandle<InputUIOnClickEvent>::Bind(this, &Relic::OnPromoteClick));
    AddOnClickListener("Button_Show", InputEventHandle<InputUIOnClickEvent>::Bind(this, &Relic::OnShowClick));
}

void Relic::OnUIDestroy() { RemoveAllListener(); }

void Relic::OnPromoteClick(InputUIOnClickEvent&) { OnClickButtonRelic(); }
void Relic::OnShowClick(InputUIOnClickEvent&) { OnClickButtonRelicShow(); }

void Relic::OnClickButtonRelic() {
    if (UIWindowBase* w = UIManager::OpenUIWindow("RelicPromoteWindow")) w->Refresh({std::any(int(m_RelicId))});
}

void Relic::OnClickButtonRelicShow() {
    if (UIWindowBase* w = UIManager::OpenUIWindow("RelicShowWindow")) w->Refresh({std::any(int(m_RelicId))});
}

void Relic::FindStars() {
    engine::Transform* stars = GetChildObject("Stars")->transform();
    for (int k = 0; k < c_StarCount; ++k) {
        engine::Transform* t = stars->Find("Image_Star" + std::to_string(k));
        m_StarList[k] = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
    }
}

void Relic::Refresh(RelicData relic, uint8_t promoteType) {
    FindStars();
    const auto row = relic.GetRelicCfg();
    if (!row) return;
    m_RelicId = relic.cfgId;
    if (!m_RelicIcon) m_RelicIcon = dynamic_cast<RelicIcon*>(GetUIBase("Image_Relic_Icon"));
    if (RelicIcon* icon = m_RelicIcon.get()) icon->Refresh(relic);
    SetImageColor("Image_Dark_Bg", row->RareDarkColor());
    SetImageSprite("Image_Rare_Frame", row->RareFramePath());
    SetText("Text_Name", row->name);

    const bool topStar = relic.star >= 5;
    // A star outside the promotion table (a damaged record) counts as the top.
    const int32_t cost = topStar || relic.star < 1 ? 0 : relic.GetPromoteCost(relic.star);
    const int32_t pieces = relic.amount;
    if (!topStar && cost > 0) {
        SetSlider("Slider_Amount", static_cast<float>(pieces) / static_cast<float>(cost));
        SetText("Text_Amount", TextFormat::Format("{0}/{1}", {std::to_string(pieces), std::to_string(cost)}));
    } else {
        SetSlider("Slider_Amount", 1.0f);
        SetText("Text_Amount", std::to_string(pieces));
    }

    const int t = promoteType;
    SetActive("Button_Promote", t == 1 || t == 5);
    SetActive("Button_Show", t == 2 || t == 3 || topStar);
    const bool amount = t == 1 || t == 2 || (t == 3 && cost <= pieces);
    SetActive("Slider_Amount", amount);
    SetActive("Text_Amount", amount);
    SetActive("Image_Up", (t == 1 || t == 2 || t == 3) && !topStar && pieces >= cost);
    for (int k = 0; k < c_StarCount; ++k)
        if (engine::Image* star = m_StarList[k].get())
            star->gameObject()->SetActive(k < relic.star && (t != 6 || k == 0));
}
