#pragma once
// The player's daily tasks and the current major tasks as the server sends
// them. Applies progress and reward pushes, advances the advert tasks locally
// after a watched advert, and tells the bottom bar whether a reward waits.
//
// Events raised: "toggle_tap_notice" (int 3, the tasks tab; bool: a reward
// waits), "task_refresh", "task_update" (int task id, TaskData),
// "loading_finish". Main thread only.

#include <cstdint>
#include <string>

#include "game/BaseStorage.h"
#include "game/TaskData.h"
#include "game/OrderedMap.h"
#include "game/SceneSingleton.h"

class TaskDataProtocol;
class TaskLootProtocol;
class TaskUpdateProtocol;

class TaskStorage : public BaseStorage, public SceneSingleton<TaskStorage> {
public:
    // Index of the tasks tab of the bottom bar.
    static constexpr int32_t c_TaskTab = 3;

    // Tasks by task id, in the server's order.
    OrderedMap<int32_t, TaskData> m_MajorTaskTop2;
    OrderedMap<int32_t, TaskData> m_DailyTask;

    void RequestTaskData();
    void RequestTaskLoot(int32_t taskId);

    // Among the daily tasks first, then the major ones; null when neither holds it.
    TaskData* GetTaskById(int32_t taskId);
    OrderedMap<int32_t, TaskData>& GetDailyTaskMap() { return m_DailyTask; }
    OrderedMap<int32_t, TaskData>& GetMajorTaskMap() { return m_MajorTaskTop2; }
    // True when a major task, or else a daily task, waits for its reward.
    bool GetTaskNotice() const;
    // One more watched advert for every running daily advert task; nothing is sent.
    void UpdateAdTask();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnTaskData(TaskDataProtocol* msg);
    void OnTaskLoot(TaskLootProtocol* msg);
    void OnTaskUpdate(TaskUpdateProtocol* msg);

private:
    // Refills `map` from a pushed task list; an absent or empty list leaves it.
    // False when the text is no task list or holds an id twice.
    static bool Refill(OrderedMap<int32_t, TaskData>& map, const char* field, const std::string& json);
    void RaiseTaskNotice() const;

};
