/*
 * Reads a task record from JSON and ties it to its configuration row, which is looked up by cfgId
 * and so needs cfgId filled first.
 */
#include "game/TaskData.h"

#include <nlohmann/json.hpp>

#include "game/ConfigHelper.h"
#include "game/JsonFields.h"

void TaskData::Init() { cfg = ConfigHelper::Get<task>(cfgId); }

std::shared_ptr<const task> TaskData::GetTaskCfg() {
    // A failed lookup is not remembered: while the row is missing, each call searches again.
    if (!cfg) cfg = ConfigHelper::Get<task>(cfgId);
    return cfg;
}

int32_t TaskData::GetTaskType() {
    auto row = GetTaskCfg();
    return row ? row->type : 0;
}

std::map<std::string, std::any> TaskData::CreateTaskCellData() { return {{"TaskObj", this}}; }

void TaskData::ReadJson(const nlohmann::json& o, const std::string& path) {
    using JsonFields::Read;
    Read(o, "cfgId", cfgId, path);
    Read(o, "progress", progress, path);
    Read(o, "state", state, path);
}
