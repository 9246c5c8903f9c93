#pragma once
// The ten-relic page: the cards "Relic0" to "Relic9" show the loot list's
// entries in the ten-relic display mode over the 3D display. Close goes back
// to the ruins with the bars shown again.
//
// A loot list shorter than ten hides the cards without an entry; entries past
// the tenth are not shown; a relic missing from the table hides its card.
// Children: "Relic0" to "Relic9" (Relic cards), "Button_Close".
// Main thread only.

#include "ui/UIWindowBase.h"

class ExcavateLootDisplayWindow : public UIWindowBase {
public:
    static constexpr int c_slots = 10;

    void OnOpen() override;
    void OnClose() override;

    void ShowPage();
    void OnClickButtonClose(InputUIOnClickEvent& e);
};
