#pragma once
// Developer window with two preset commands for the signed-in player; a
// preset opens GMInputWindow with the command to edit and send. Only in the
// Developing and QA modes: in Release, Open does nothing and the window
// closes itself if it was opened by name.
//
// Children: "Button_Gold", "Button_Relic", "Button_Close". Main thread only.

#include <string>

#include "ui/UIWindowBase.h"

class GMWindow : public UIWindowBase {
public:
    // True in the Developing and QA modes.
    static bool IsAvailable();
    // The developer entry: opens the window when available, else nothing.
    static void Open();

    void OnOpen() override;
    void OnClose() override;

    // Opens GMInputWindow with `command` in its field.
    void Input(const std::string& command);

    void OnClickButtonGold(InputUIOnClickEvent& e);
    void OnClickButtonRelic(InputUIOnClickEvent& e);
    void OnClickButtonClose(InputUIOnClickEvent& e);
};
