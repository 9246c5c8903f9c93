#pragma once
// The ruins: one or ten excavations at the fixed gold prices, the price labels
// red when the gold is short (coloured on open only), and the button that
// opens the rarity chances. Gold is checked before anything is sent; the
// relic store takes the answer and switches to the loot reveal.
//
// Children: "Text_Excavate_Single", "Text_Excavate_Multiple", "Text_Chance",
// "Text_Cost_Single", "Text_Cost_Multiple", "Button_Excavate_Single",
// "Button_Excavate_Multiple", "Button_Chance". Main thread only.

#include "ui/UIWindowBase.h"

class RuinsWindow : public UIWindowBase {
public:
    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    // Colours the price labels from the player's gold.
    void ShowPage();
    // The click parameter is the count: "1" or "10".
    void OnClickButtonExcavate(InputUIOnClickEvent& e);
    void OnClickButtonChance(InputUIOnClickEvent& e);
    void OnCloseRelicChanceWindow();
};
