/*
 * Shows a relic's table picture and rarity colour, changing neither when the relic has no row.
 */
#include "game/screens/RelicIcon.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(RelicIcon, UIBase);

void RelicIcon::Refresh(RelicData relic) {
    const auto row = relic.GetRelicCfg();
    if (!row) return;
    SetImageSprite("Image_Relic", row->ImgPath());
    SetImageColor("Image_Rare", row->RareColor());
}
