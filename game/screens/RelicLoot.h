#pragma once
// The large reveal card of one relic: icon, rarity frame and dark backdrop,
// name, fame at the relic's own star and pieces, type name and stars. Used by
// the loot reveal and the relic show popup.
//
// Children: "Image_Relic_Icon" (a RelicIcon), "Image_Dark_Bg",
// "Image_Rare_Frame", "Text_Name", "Text_Fame", "Text_Type", "Stars" with
// "Image_Star0" to "Image_Star4" below it. Main thread only.

#include <array>
#include <cstdint>

#include "engine/Object.h"
#include "ui/UIBase.h"

class RelicData;
class RelicIcon;

class RelicLoot : public UIBase {
public:
    int32_t m_RelicId = 0;
    engine::Ref<RelicIcon> m_RelicIcon;
    std::array<engine::Ref<engine::GameObject>, 5> m_StarList;

    void OnInit() override;
    void OnUIDestroy() override;

    // Shows an owned relic. `operate` 1 shows the relic's stars, any other
    // value one star (the reveal passes 2). A relic without a table row leaves
    // the card as it was (logged).
    void Refresh(RelicData relic, uint8_t operate);
};
