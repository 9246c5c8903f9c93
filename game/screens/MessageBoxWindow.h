#pragma once
// The confirm dialog of TipsHelper::Alert: "Text_Note" shows the text of
// "open_message_box" (text, action); "Button_Confirm" runs the action once
// and closes, "Button_Cancel" closes without it. The action is kept only
// while the window is open. Main thread only.

#include <functional>
#include <string>

#include "ui/UIWindowBase.h"

class MessageBoxWindow : public UIWindowBase {
public:
    std::function<void()> m_Callback;

    void OnOpen() override;
    void OnClose() override;

    // An empty text leaves the text and the action as they were.
    void OnOpenMessageBox(std::string text, std::function<void()> action);

private:
    void OnClickButtonConfirm(InputUIOnClickEvent& e);
    void OnClickButtonCancel(InputUIOnClickEvent& e);
};
