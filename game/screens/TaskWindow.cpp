/*
 * Builds the rows of the task list and hands them to the scroll view. OnInit finds the view,
 * OnOpen subscribes and fills it, and a task refresh starts a coroutine that disposes and refills
 * it at the end of the frame; OnClose undoes both subscription and list. GetCellData reads the
 * task storage anew for each build and returns m_ViewerData, which the next build overwrites.
 */
#include "game/screens/TaskWindow.h"

#include <algorithm>
#include <cstdlib>

#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/StorageHelper.h"
#include "game/TaskStorage.h"

MUSEUM_REGISTER_TYPE(TaskWindow, UIWindowBase);

namespace {
constexpr int32_t c_DailyText = 14;  // en_Task_Daily
constexpr int32_t c_MajorText = 15;  // en_Task_Major
constexpr int32_t c_AdvertType = 4;  // TaskType en_Advertisment

// The tasks of a map in ascending id order.
std::vector<TaskData> ById(const OrderedMap<int32_t, TaskData>& map) {
    std::vector<TaskData> tasks;
    for (const auto& [id, t] : map) tasks.push_back(t);
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskData& a, const TaskData& b) { return a.cfgId < b.cfgId; });
    return tasks;
}
ReusingRow TaskCell(const TaskData& t) { return {{"TaskObj", t}}; }
}  // namespace

void TaskWindow::OnInit() {
    m_TaskList = GetReusingScrollRect("TaskList");
    m_TaskList->SetItem("TaskItem");
}

void TaskWindow::OnOpen() {
    EventHelper::On(GameEvents::TaskRefresh, this, &TaskWindow::OnTaskRefresh);
    m_TaskList->Init(UIEventKey(), 0);
    m_TaskList->SetData(GetCellData());
}

void TaskWindow::OnClose() {
    EventHelper::Off(GameEvents::TaskRefresh, this, &TaskWindow::OnTaskRefresh);
    m_TaskList->Dispose();
}

void TaskWindow::OnTaskRefresh() { StartCoroutine(Refresh()); }

engine::Routine TaskWindow::Refresh() {
    co_await engine::EndOfFrame{};
    if (windowStatus == WindowStatus::Close) co_return;  // closed meanwhile: nothing to show
    m_TaskList->Dispose();
    m_TaskList->Init(UIEventKey(), 0);
    m_TaskList->SetData(GetCellData());
}

std::vector<ReusingRow>& TaskWindow::GetCellData() {
    m_ViewerData.clear();
    m_CellData.clear();
    TaskStorage* store = StorageHelper::Task();
    const std::vector<TaskData> major = ById(store->GetMajorTaskMap());
    // With no major tasks their header is left out too, while the daily header is added even with
    // nothing below it.
    if (!major.empty()) {
        m_ViewerData.push_back({{"Major", CommonDefinde::LanguageText(c_MajorText)}});
        for (const TaskData& t : major) m_ViewerData.push_back(TaskCell(t));
    }
    m_ViewerData.push_back({{"Daily", CommonDefinde::LanguageText(c_DailyText)}});

    std::vector<TaskData> daily;  // storage order
    for (const auto& [id, t] : store->GetDailyTaskMap()) daily.push_back(t);
    // Takes the advert task with the lowest id that is not yet collected; further adverts are left
    // out.
    for (TaskData& t : ById(store->GetDailyTaskMap()))
        if (t.GetTaskType() == c_AdvertType && t.state < 2) {
            m_ViewerData.push_back(TaskCell(t));
            break;
        }
    std::vector<TaskData> open;
    for (TaskData& t : daily)
        if (t.state < 2 && t.GetTaskType() != c_AdvertType) open.push_back(t);
    // The distance from 1 puts state 1 (key 0) ahead of state 0 (key 1), so lootable tasks lead.
    // The stable sort keeps storage order among equals: states 0, 1, 0, 1 become 1, 1, 0, 0.
    std::stable_sort(open.begin(), open.end(), [](const TaskData& a, const TaskData& b) {
        const int ka = std::abs(a.state - 1), kb = std::abs(b.state - 1);
        return ka != kb ? ka < kb : a.state < b.state;
    });
    for (const TaskData& t : open) m_ViewerData.push_back(TaskCell(t));
    return m_ViewerData;
}
