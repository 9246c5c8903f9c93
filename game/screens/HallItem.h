#pragma once
// The hall drawn as a column of pillars (HallItem, with one PillarItem per
// slot "Image_Pillar0".."Image_Pillar28") and the relic stand HallRelic.
// HallItem raises "reset_hall_content" (float offset) after each refresh.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "game/RelicData.h"
#include "ui/UIBase.h"

class RelicIcon;

class PillarItem : public UIBase {
public:
    // Shows the relic on its card "Relic" in hall-pillar mode; no relic hides the card.
    void Refresh(const RelicData* relic);
};

class HallItem : public UIBase {
public:
    static constexpr int c_PillarSlots = 29;
    static constexpr float c_HallHeight = 3000;

    void Refresh();

private:
    // Pillars beyond the slots, and pillar levels outside 1..4, are logged and
    // left out.
    void ShowHall(const std::vector<RelicData>& relics, const std::vector<int32_t>& pillars, float& height);
};

class HallRelic : public UIBase {
public:
    int32_t m_RelicId = 0;
    engine::Ref<RelicIcon> m_RelicIcon;
    std::vector<engine::Ref<engine::GameObject>> m_StarList;

    void OnInit() override;
    void Refresh(RelicData relic);
    void OnClickButtonRelic();
};
