#pragma once
// The one-by-one reveal of the last excavation: each Next shows the next
// relic of the reveal queue on the card "Relic_Loot"; after the last card a
// single excavation goes back to the ruins (bars shown again), ten go on to
// the ten-relic display. Skip (ten excavations only) goes there at once and
// leaves the rest of the queue for the next excavation to clear.
//
// Children: "Relic_Loot" (a RelicLoot), "Button_Next", "Button_Skip".
// Main thread only.

#include "ui/UIWindowBase.h"

class RelicLootViewerWindow : public UIWindowBase {
public:
    void OnOpen() override;
    void OnClose() override;

    // Hides the bars and shows the next queued relic (an empty queue changes nothing).
    void ShowPage();
    void OnClickButtonNext(InputUIOnClickEvent& e);
    void OnClickButtonSkip(InputUIOnClickEvent& e);

private:
    // To the ten-relic display, advancing the guide at its step "13".
    static void EnterDisplay();
};
