#pragma once
// The task list: the major tasks under their header, the daily header with
// the count-down to the server's next day, one advert task and the daily
// tasks not yet collected. List view "TaskList", cell template "TaskItem"
// (TaskCell). Rebuilt on open and one frame after each "task_refresh".
// Cell data: {"Major": text}, {"Daily": text} or {"TaskObj": TaskData}.
// Main thread only.

#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIWindowBase.h"

class TaskWindow : public UIWindowBase {
public:
    engine::Ref<ReusingScrollRect> m_TaskList;
    std::vector<ReusingRow> m_ViewerData;
    ReusingRow m_CellData;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    std::vector<ReusingRow>& GetCellData();
    void OnTaskRefresh();
    engine::Routine Refresh();
};
