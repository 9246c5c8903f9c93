#pragma once
// The small relic icon: the relic's sprite and its rarity colour.
// Children: "Image_Relic", "Image_Rare". Main thread only.

#include "ui/UIBase.h"

class RelicData;

class RelicIcon : public UIBase {
public:
    // A relic without a table row changes nothing.
    void Refresh(RelicData& relic);
};
