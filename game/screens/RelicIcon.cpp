#include "game/screens/RelicIcon.h"

#include "engine/TypeRegistry.h"
#include "game/RelicData.h"

MUSEUM_REGISTER_TYPE(RelicIcon, UIBase);

void RelicIcon::Refresh(RelicData& relic) {
    const auto cfg = relic.GetRelicCfg();
    if (!cfg) return;
    SetImageSprite("Image_Relic", cfg->ImgPath());
    SetImageColor("Image_Rare", cfg->RareColor());
}
