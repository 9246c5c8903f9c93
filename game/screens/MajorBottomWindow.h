#pragma once
// The bottom bar: the four tabs hall, storage room, ruins and tasks, each
// entering its status, each with a red-dot notice "Image_Notice". Each
// toggle's value change is bound to its tab index when the bar is created.
// Children: "Toggle_Hall", "Toggle_Storege", "Toggle_Ruin", "Toggle_Task",
// "Text_Hall", "Text_Storege", "Text_Ruin", "Text_Task". Main thread only.

#include <vector>

#include "ui/UIWindowBase.h"

namespace engine {
class Toggle;
}

class MajorBottomWindow : public UIWindowBase {
public:
    static constexpr int c_TabCount = 4;

    std::vector<engine::Ref<engine::Toggle>> m_ToggleList;
    std::vector<engine::Ref<engine::GameObject>> m_NoticeList;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    // A window destroyed while open leaves no listener behind.
    void OnUIDestroy() override { OnClose(); }

    void ShowPage();
    void OnToggleValueChanged(int index);
    void OnTriggerToggleTap(int index);
    void OnrToggleTapNotice(int index, bool shown);
};
