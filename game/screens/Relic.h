#pragma once
// The relic card, the one card of the game for a relic, in six display modes
// (RelicCardMode). Children: "Image_Relic_Icon" (a RelicIcon), "Image_Dark_Bg",
// "Image_Rare_Frame", "Text_Name", "Slider_Amount", "Text_Amount", "Image_Up",
// "Button_Promote", "Button_Show", "Stars" with "Image_Star0".."Image_Star4".
// Its two buttons are bound when the card is initialised (by its window, or
// by the row cell that holds it). Main thread only.

#include <cstdint>

#include "engine/Object.h"
#include "game/RelicData.h"
#include "ui/UIBase.h"

class RelicIcon;
namespace engine {
class Image;
}

// promoteType of Relic::Refresh.
enum class RelicCardMode : uint8_t {
    StorageRoom = 1,
    PromoteSource = 2,
    PromoteDestination = 3,
    PromoteSuccess = 4,
    HallPillar = 5,
    TenRelicDisplay = 6,
};

class Relic : public UIBase {
public:
    static constexpr int c_StarCount = 5;

    int32_t m_RelicId = 0;
    engine::Ref<RelicIcon> m_RelicIcon;
    engine::Ref<engine::Image> m_StarList[c_StarCount];

    void OnInit() override;
    void OnUIDestroy() override;

    // Shows `relic` in display mode `promoteType`; a relic without a gem_info
    // row leaves the card as it was.
    void Refresh(RelicData relic, uint8_t promoteType);
    void Refresh(RelicData relic, RelicCardMode mode) { Refresh(std::move(relic), static_cast<uint8_t>(mode)); }

    // Opens the promotion window on this relic.
    void OnClickButtonRelic();
    // Opens the large view of this relic.
    void OnClickButtonRelicShow();

private:
    void OnPromoteClick(InputUIOnClickEvent& e);
    void OnShowClick(InputUIOnClickEvent& e);
    void FindStars();
};
