#pragma once
// The settings window: the player's name and the players' group number, each
// copied to the system clipboard by its button. Children: "Text_Name",
// "Text_QQGroup", "Button_Close", "Button_Name_Copy", "Button_QQGroup_Copy".
// Main thread only.

#include <string>

#include "ui/UIWindowBase.h"

class SettingWindow : public UIWindowBase {
public:
    std::string m_Name;
    std::string m_QQGroup;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    void OnClickClose(InputUIOnClickEvent& e);
    void OnClickNameCopy(InputUIOnClickEvent& e);
    void OnClickQQGroupCopy(InputUIOnClickEvent& e);

private:
    void Copy(const std::string& text);
};
