/*
 * Draws a relic card whose visible parts depend on a display mode, and opens the promotion or the
 * large view for the relic last drawn. Refresh finds the relic's table row, fills in picture,
 * colours, name and piece progress, then switches buttons, bar, arrow and stars by mode. The id it
 * stores is what the click handlers later pass on.
 */
#include "game/screens/Relic.h"

#include "app/TextFormat.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/screens/RelicIcon.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

MUSEUM_REGISTER_TYPE(Relic, UIBase);

// A card layout may leave out what its mode never shows (a pillar has no
// piece bar, the ten-relic display no buttons): those children are skipped.
void Relic::OnInit() {
    if (GetHasChildObject("Button_Promote"))
        AddOnClickListener("Button_Promote", InputEventHandle<InputUIOnClickEvent>::Bind(this, &Relic::OnPromoteClick));
    if (GetHasChildObject("Button_Show"))
        AddOnClickListener("Button_Show", InputEventHandle<InputUIOnClickEvent>::Bind(this, &Relic::OnShowClick));
}

void Relic::OnUIDestroy() { RemoveAllListener(); }

void Relic::OnPromoteClick(InputUIOnClickEvent&) { OnClickButtonRelic(); }
void Relic::OnShowClick(InputUIOnClickEvent&) { OnClickButtonRelicShow(); }

void Relic::OnClickButtonRelic() {
    // The id is wrapped as a plain int on purpose: std::any keeps the exact type, and a reader
    // must ask for the same one.
    if (UIWindowBase* w = UIManager::OpenUIWindow("RelicPromoteWindow")) w->Refresh({std::any(int(m_RelicId))});
}

void Relic::OnClickButtonRelicShow() {
    if (UIWindowBase* w = UIManager::OpenUIWindow("RelicShowWindow")) w->Refresh({std::any(int(m_RelicId))});
}

// Runs on each refresh, before the row check. A star that is not found becomes null and is skipped
// when the stars are switched.
void Relic::FindStars() {
    if (!GetHasChildObject("Stars")) return;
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
    if (!m_RelicIcon && GetHasChildObject("Image_Relic_Icon"))
        m_RelicIcon = dynamic_cast<RelicIcon*>(GetUIBase("Image_Relic_Icon"));
    if (RelicIcon* icon = m_RelicIcon.get()) icon->Refresh(relic);
    if (GetHasChildObject("Image_Dark_Bg")) SetImageColor("Image_Dark_Bg", row->RareDarkColor());
    if (GetHasChildObject("Image_Rare_Frame")) SetImageSprite("Image_Rare_Frame", row->RareFramePath());
    if (GetHasChildObject("Text_Name")) SetText("Text_Name", row->name);

    const bool topStar = relic.star >= 5;
    // A star outside the promotion table (a damaged record) counts as the top.
    const int32_t cost = topStar || relic.star < 1 ? 0 : relic.GetPromoteCost(relic.star);
    const int32_t pieces = relic.amount;
    const bool bar = GetHasChildObject("Slider_Amount"), label = GetHasChildObject("Text_Amount");
    // A cost of 0 takes the other branch, which also keeps the division away from zero. With 3
    // pieces and a cost of 10 the bar stands at 0.3 and the label reads 3/10; at the top star the
    // bar is full and the label is the bare piece count.
    if (!topStar && cost > 0) {
        if (bar) SetSlider("Slider_Amount", static_cast<float>(pieces) / static_cast<float>(cost));
        if (label) SetText("Text_Amount", TextFormat::Format("{0}/{1}", {std::to_string(pieces), std::to_string(cost)}));
    } else {
        if (bar) SetSlider("Slider_Amount", 1.0f);
        if (label) SetText("Text_Amount", std::to_string(pieces));
    }

    const int t = promoteType;
    auto show = [this](const char* name, bool on) {
        if (GetHasChildObject(name)) SetActive(name, on);
    };
    show("Button_Promote", t == 1 || t == 5);
    // The top star brings this button up in whatever mode, so a five-star card in mode 1 has both
    // buttons.
    show("Button_Show", t == 2 || t == 3 || topStar);
    // In mode 3 the bar and label show only once the pieces cover the cost: 8 of 10 hides them, 10
    // of 10 shows them.
    const bool amount = t == 1 || t == 2 || (t == 3 && cost <= pieces);
    show("Slider_Amount", amount);
    show("Text_Amount", amount);
    show("Image_Up", (t == 1 || t == 2 || t == 3) && !topStar && pieces >= cost);
    // Indexes start at 0, so a relic with three stars lights 0, 1 and 2. Mode 6 lights the first
    // star at most.
    for (int k = 0; k < c_StarCount; ++k)
        if (engine::Image* star = m_StarList[k].get())
            star->gameObject()->SetActive(k < relic.star && (t != 6 || k == 0));
}
