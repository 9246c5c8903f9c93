#pragma once
// The one cell of the task list, for headers and tasks alike. Children:
// "Layout_Task_Cell" (task: "Text_Name", "Text_Progress (Advanced)",
// "Slider_Progress", "Text_Effect", "Image_Gold", "Button_Do" with "Text_Do",
// "Button_Loot"), "Layout_Daily_Task" ("Text_Daily_Task_Time",
// "Text_Daily_Task_Tick"), "Layout_Major_Task", "Text_Major_Task".
//
// A shown task cell follows "task_update". It subscribes once however often
// the list or the pool reuses it, and unsubscribes when hidden, cleared,
// parked in the pool or destroyed; the daily header's count-down timer
// "timer_daily_task_refresh" lives as long as that header is shown.
// Main thread only.

#include <cstdint>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/TaskData.h"
#include "ui/ReusingScrollItemBase.h"

namespace engine {
class Button;
}

class TaskCell : public ReusingScrollItemBase {
public:
    static constexpr const char* c_TimerName = "timer_daily_task_refresh";
    enum CellType : uint8_t { Task = 0, MajorHeader = 1, DailyHeader = 2 };

    int m_Index = 0;
    uint8_t m_CellType = Task;
    int32_t m_TaskId = 0;
    int32_t m_TaskType = 0;
    int32_t m_RefreshSpan = 0;
    engine::Ref<engine::Button> m_BtnLoot;
    engine::Ref<engine::Button> m_BtnDo;

    void OnInit() override;
    void OnUIDestroy() override;
    void OnHide() override;
    void OnShow() override;
    void OnEnter() override;
    void OnExit() override;
    void OnDestroy() override;
    void SetContent(int index, const ReusingRow& data) override;

    void OnTaskUpdate(int taskId, TaskData task);
    void OnClickButtonLoot(InputUIOnClickEvent& e);
    void OnClickButtonDo(InputUIOnClickEvent& e);
    void Loot();
    void Do();
    void MessageBoxCallback();
    void OnTimerRefreshCallback(const ObjectArray& args);
    engine::Routine PlayAd();

    bool Listening() const { return m_Listening; }

private:
    void StopListening();
    void StopTimer();
    void ShowTask(TaskData task);
    bool m_Listening = false;
};
