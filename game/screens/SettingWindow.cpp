/*
 * Shows the player's name and a group number and copies either to the clipboard. OnInit keeps both
 * texts in members, and the two copy buttons pass them to one shared routine that also shows the
 * confirmation.
 */
#include "game/screens/SettingWindow.h"

#include "engine/Clipboard.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/PlayerStorage.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TipsHelper.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(SettingWindow, UIWindowBase);

namespace {
constexpr int c_CopyCompleted = 910;
using Click = InputEventHandle<InputUIOnClickEvent>;
}  // namespace

void SettingWindow::OnInit() {
    SetText("Text_Name", StorageHelper::Player()->Name());
    // Read back from the label just written, so the copied name is exactly the text the label
    // holds.
    m_Name = GetText("Text_Name")->text();
    // No code here sets this label: the group number is whatever text the window's template gives
    // it.
    m_QQGroup = GetText("Text_QQGroup")->text();
}

void SettingWindow::OnOpen() {
    AddOnClickListener("Button_Close", Click::Bind(this, &SettingWindow::OnClickClose), {}, false);
    AddOnClickListener("Button_Name_Copy", Click::Bind(this, &SettingWindow::OnClickNameCopy), {}, true);
    AddOnClickListener("Button_QQGroup_Copy", Click::Bind(this, &SettingWindow::OnClickQQGroupCopy), {}, true);
}

void SettingWindow::OnClose() { RemoveAllListener(); }

void SettingWindow::OnClickClose(InputUIOnClickEvent&) { UIManager::CloseUIWindow(this, true); }
void SettingWindow::OnClickNameCopy(InputUIOnClickEvent&) { Copy(m_Name); }
void SettingWindow::OnClickQQGroupCopy(InputUIOnClickEvent&) { Copy(m_QQGroup); }

// Replaces the previous clipboard content, then shows the notice for 0.75 seconds.
void SettingWindow::Copy(const std::string& text) {
    engine::Clipboard::systemCopyBuffer = text;
    TipsHelper::Instance()->Notice(ScreenText::Get(c_CopyCompleted), "", 0.75f);
}
