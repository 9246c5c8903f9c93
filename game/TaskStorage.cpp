/*
 * Keeps the daily and major task maps in step with the server. Requests go out without waiting,
 * and their replies come back as events to the handlers that Start registers. A data push refills
 * the maps, while loot and update pushes change a single record found by id. Handlers that apply a
 * push then raise the tab notice computed from both maps.
 */
#include "game/TaskStorage.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/EventHelper.h"
#include "game/GameEnums.h"
#include "game/Protocols.h"
#include "game/JsonFields.h"
#include "game/StorageRequest.h"
#include "game/StorageText.h"

MUSEUM_REGISTER_TYPE(TaskStorage, engine::Behaviour);

using namespace storagetext;

void TaskStorage::Awake() { ClaimInstance(this); }

void TaskStorage::Start() {
    // A duplicate that lost the claim in Awake must not listen, or each push would be handled
    // twice.
    if (!IsInstance(this)) return;
    Listen(GameEvents::sTaskData, this, &TaskStorage::OnTaskData);
    Listen(GameEvents::sTaskLoot, this, &TaskStorage::OnTaskLoot);
    Listen(GameEvents::sTaskUpdate, this, &TaskStorage::OnTaskUpdate);
}

void TaskStorage::OnDestroy() {
    UnlistenAll();
}

void TaskStorage::RequestTaskData() {
    TaskDataProtocol msg;
    SendRequest(msg);
}

void TaskStorage::RequestTaskLoot(int32_t taskId) {
    TaskLootProtocol msg;
    msg.taskCfgId = taskId;
    SendRequest(msg);
}

TaskData* TaskStorage::GetTaskById(int32_t taskId) {
    if (TaskData* task = m_DailyTask.Find(taskId)) return task;
    return m_MajorTaskTop2.Find(taskId);
}

bool TaskStorage::GetTaskNotice() const {
    for (const auto& [id, task] : m_MajorTaskTop2)
        if (task.state == 1) return true;
    for (const auto& [id, task] : m_DailyTask)
        if (task.state == 1) return true;
    return false;
}

void TaskStorage::UpdateAdTask() {
    for (auto& [id, task] : m_DailyTask) {
        // Only running tasks advance, so one whose reward is waiting or taken keeps its progress
        // and state.
        if (task.state != 0 || task.GetTaskType() != static_cast<int32_t>(TaskType::en_Advertisment)) continue;
        task.progress += 1;
        // With a required progress of 3, a task at 2 goes to 3 here and its reward starts waiting.
        if (task.progress >= task.GetTaskCfg()->progress) task.state = 1;
    }
}

void TaskStorage::RaiseTaskNotice() const { EventHelper::Emit(GameEvents::ToggleTapNotice, c_TaskTab, GetTaskNotice()); }

bool TaskStorage::Refill(OrderedMap<int32_t, TaskData>& map, const char* field, const std::string& json) {
    std::vector<TaskData> tasks;
    // Parsing finishes before the map is touched, so malformed text leaves the old tasks in place.
    try {
        tasks = JsonFields::ParseList<TaskData>(json, field);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("TaskStorage: \"sTaskData\" is dropped: ") + e.what());
        return false;
    }
    if (tasks.empty()) return true;
    map.Clear();
    for (TaskData& task : tasks) {
        task.Init();
        // Copied out first because the record is moved into the map, and the log line below still
        // needs the id.
        const int32_t id = task.cfgId;
        if (!map.Add(id, std::move(task))) {
            engine::Debug::LogError(std::string("TaskStorage: \"sTaskData\" ") + field + " holds task " +
                                    std::to_string(id) + " twice; the rest of the push is dropped");
            // The map was already cleared, so it now holds the tasks that came before the repeated
            // one.
            return false;
        }
    }
    return true;
}

void TaskStorage::OnTaskData(TaskDataProtocol* msg) {
    // The daily list goes first: if it is rejected, the major list is not read. If only the major
    // list is rejected, the new daily tasks stay, but no notice is raised.
    if (!Refill(m_DailyTask, "daily_tasks_json", msg->daily_tasks_json)) return;
    if (!Refill(m_MajorTaskTop2, "major_tasks_json", msg->major_tasks_json)) return;
    RaiseTaskNotice();
}

void TaskStorage::OnTaskLoot(TaskLootProtocol* msg) {
    // Raised before the result is checked, so that a refused loot also ends the loading state.
    EventHelper::Emit(GameEvents::LoadingFinish);
    if (!LootSucceeded(msg->result)) return;
    if (TaskData* task = GetTaskById(msg->taskCfgId)) task->state = msg->taskStatus;
    RaiseTaskNotice();
    EventHelper::Emit(GameEvents::TaskRefresh);
}

void TaskStorage::OnTaskUpdate(TaskUpdateProtocol* msg) {
    TaskData* task = GetTaskById(msg->taskCfgId);
    // Compared before the record is overwritten; an unknown task or unchanged progress raises no
    // event.
    if (!task || task->progress == msg->taskProgress) return;
    task->state = msg->taskStatus;
    task->progress = msg->taskProgress;
    EventHelper::Emit(GameEvents::TaskUpdate, msg->taskCfgId, *task);
    RaiseTaskNotice();
}
