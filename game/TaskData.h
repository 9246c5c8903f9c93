#pragma once
// A task as the server sends it: {"cfgId", "progress", "state"}. Main thread only.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/GameConfigs.h"

class TaskData {
public:
    int32_t cfgId = 0;     // a task id
    int32_t progress = 0;
    uint8_t state = 0;     // 0 running, 1 finished with the reward waiting, 2 reward taken
    std::shared_ptr<const task> cfg;  // cached, not sent

    void Init();
    // The task row, looked up on first use and cached; null when missing.
    std::shared_ptr<const task> GetTaskCfg();
    // The row's type; 0 when there is no row.
    int32_t GetTaskType();
    // The data of a task list cell: {"TaskObj": this record (TaskData*)}.
    std::map<std::string, std::any> CreateTaskCellData();

    void ReadJson(const nlohmann::json& object, const std::string& path);
};
