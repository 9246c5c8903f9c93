#pragma once
// The relic card. This form shows only what the ten-relic display needs
// (mode 6: icon, frame, name, one star).
// Children: "Image_Relic_Icon" (a RelicIcon), "Image_Rare_Frame",
// "Text_Name", "Stars" with "Image_Star0" to "Image_Star4". Main thread only.

#include <array>
#include <cstdint>

#include "engine/Object.h"
#include "ui/UIBase.h"

class RelicData;
class RelicIcon;

class Relic : public UIBase {
public:
    int32_t m_RelicId = 0;
    engine::Ref<RelicIcon> m_RelicIcon;
    std::array<engine::Ref<engine::GameObject>, 5> m_StarList;

    void OnInit() override;
    void Refresh(RelicData relic, uint8_t promoteType);
};
