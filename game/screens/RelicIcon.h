#pragma once
// The small relic picture inside the relic card and the reveal card: the
// relic's sprite on its rarity colour. Children "Image_Relic", "Image_Rare".
// Main thread only.

#include "game/RelicData.h"
#include "ui/UIBase.h"

class RelicIcon : public UIBase {
public:
    // Sprite and colour of the relic's gem_info row; without a row nothing changes.
    void Refresh(RelicData relic);
};
