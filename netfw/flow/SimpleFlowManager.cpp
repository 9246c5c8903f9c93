/*
 * Keeps steps and shared variables by name and starts a step on request. Each added step gets a
 * pointer back to the manager, through which it reads the variables.
 */
#include "netfw/flow/SimpleFlowManager.h"

#include "engine/Log.h"

void SimpleFlowManager::AddFlowItem(const std::shared_ptr<FlowItemBase>& item) {
    if (!item) return;
    item->flowManager = this;
    allFlowItems[item->Name()] = item;
}

void SimpleFlowManager::AddFlowItems(const std::vector<std::shared_ptr<FlowItemBase>>& items) {
    for (const auto& item : items) AddFlowItem(item);
}

void SimpleFlowManager::RemoveFlowItem(const std::string& name) { allFlowItems.erase(name); }

void SimpleFlowManager::SetVariable(const std::string& key, std::any value) { globalVariables[key] = std::move(value); }

const std::any* SimpleFlowManager::GetVariable(const std::string& key) const {
    auto it = globalVariables.find(key);
    return it == globalVariables.end() ? nullptr : &it->second;
}

void SimpleFlowManager::RunFlowItem(const std::string& name, bool forceRestartIfSameName, const ObjectArray& paras) {
    auto it = allFlowItems.find(name);
    if (it == allFlowItems.end()) {
        engine::Debug::LogError("No Flow Item：" + name);
        return;
    }
    // This copy keeps the step alive even if its own start removes or replaces the map entry.
    std::shared_ptr<FlowItemBase> item = it->second;
    // The current step still counts after it has finished, so running it again needs the force
    // flag.
    if (CurrentRunFlowItem && CurrentRunFlowItem->Name() == name) {
        if (forceRestartIfSameName) {
            CurrentRunFlowItem = item;
            item->Start(paras);
        }
        return;
    }
    // Set before Start: if the step finishes at once and the host starts another from the
    // notification, that newer step remains current.
    CurrentRunFlowItem = item;
    item->Start(paras);
}
