#pragma once
// The popup with the chance of each rarity, in whole percents. Closing it
// raises "close_relic_chance_window" for the ruins window's button.
//
// Children: "Text_Golden", "Text_Purple", "Text_Blue", "Text_Green", the
// advanced texts "Text_<rarity>_Chance (Advanced)", "Button_Close".
// Main thread only.

#include "ui/UIWindowBase.h"

class RelicChanceWindow : public UIWindowBase {
public:
    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    void OnClickButtonClose(InputUIOnClickEvent& e);
};
