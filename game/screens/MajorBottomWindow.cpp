/*
 * Ties four toggles to application statuses through one table, whose row number serves as the tab
 * index throughout. A toggle that turns on enters its row's status and may move the guide on;
 * events from elsewhere can select a tab or switch its notice by the same index. OnInit must have
 * filled both lists before an index is accepted.
 */
#include "game/screens/MajorBottomWindow.h"

#include <string>

#include "app/ApplicationStatusManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "game/EventHelper.h"
#include "game/TaskStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/ScreenText.h"
#include "game/StorageHelper.h"

MUSEUM_REGISTER_TYPE(MajorBottomWindow, UIWindowBase);

namespace {
// One row per tab: the names of its toggle and label widgets, the text id of the label and the
// status to enter.
struct Tab {
    const char* toggle;
    const char* label;
    int text;
    const char* status;
};
constexpr Tab c_Tabs[MajorBottomWindow::c_TabCount] = {
    {"Toggle_Hall", "Text_Hall", 102, "GameStatus"},
    {"Toggle_Storege", "Text_Storege", 110, "StorageRoomStatus"},
    {"Toggle_Ruin", "Text_Ruin", 111, "RuinsStatus"},
    {"Toggle_Task", "Text_Task", 112, "TaskStatus"},
};
// Must stay the row number of the task tab in c_Tabs; reordering the table means changing it too.
constexpr int c_TaskTab = 3;
}  // namespace

void MajorBottomWindow::OnInit() {
    m_ToggleList.clear();
    m_NoticeList.clear();
    for (int i = 0; i < c_TabCount; ++i) {
        engine::Toggle* toggle = GetToggle(c_Tabs[i].toggle);
        m_ToggleList.emplace_back(toggle);
        engine::Transform* notice = toggle->transform()->Find("Image_Notice");
        // A missing notice image still takes an entry, so positions in m_NoticeList keep matching
        // the tab indexes.
        m_NoticeList.emplace_back(notice ? notice->gameObject() : nullptr);
        toggle->onValueChanged.AddListener([this, i](bool) { OnToggleValueChanged(i); }, this);
    }
    for (const Tab& tab : c_Tabs) SetText(tab.label, ScreenText::Get(tab.text));
}

void MajorBottomWindow::OnOpen() {
    EventHelper::On(GameEvents::TriggerToggleTap, this, &MajorBottomWindow::OnTriggerToggleTap);
    EventHelper::On(GameEvents::ToggleTapNotice, this, &MajorBottomWindow::OnrToggleTapNotice);
    ShowPage();
}

void MajorBottomWindow::OnClose() {
    EventHelper::Off(GameEvents::TriggerToggleTap, this, &MajorBottomWindow::OnTriggerToggleTap);
    EventHelper::Off(GameEvents::ToggleTapNotice, this, &MajorBottomWindow::OnrToggleTapNotice);
}

// Asks the storage directly, since a notice event raised while the bar was closed was not heard.
void MajorBottomWindow::ShowPage() { OnrToggleTapNotice(c_TaskTab, StorageHelper::Task()->GetTaskNotice()); }

void MajorBottomWindow::OnToggleValueChanged(int index) {
    if (index < 0 || index >= static_cast<int>(m_ToggleList.size())) return;
    engine::Toggle* toggle = m_ToggleList[size_t(index)].get();
    // The listener receives changes in both directions; without this test the tab being left would
    // enter its status as well.
    if (!toggle || !toggle->isOn()) return;
    ApplicationStatusManager::EnterStatus(c_Tabs[index].status, false);
    const std::string& key = GuideSyetem::Instance()->m_currentGuideKey;
    // At these four guide keys, entering a tab advances the guide; which tab it was is not
    // compared.
    if (key == "2" || key == "5" || key == "11" || key == "15") GuideSyetem::Instance()->Next();
}

void MajorBottomWindow::OnTriggerToggleTap(int index) {
    if (index < 0 || index >= static_cast<int>(m_ToggleList.size())) {
        engine::Debug::LogError("MajorBottomWindow: no tab " + std::to_string(index));
        return;
    }
    // The status is not entered here; that is left to the toggle's own value-change listener.
    if (engine::Toggle* toggle = m_ToggleList[size_t(index)].get()) toggle->SetIsOn(true);
}

void MajorBottomWindow::OnrToggleTapNotice(int index, bool shown) {
    if (index < 0 || index >= static_cast<int>(m_NoticeList.size())) {
        engine::Debug::LogError("MajorBottomWindow: no tab " + std::to_string(index));
        return;
    }
    if (engine::GameObject* notice = m_NoticeList[size_t(index)].get()) notice->SetActive(shown);
}
