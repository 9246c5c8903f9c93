/*
 * Runs the preload as a flow step, driven by the progress callback that PreloadManager shares
 * statically. The step registers itself at start, passes progress on to its own listeners and ends
 * on the last report or on an exception from StartLoad.
 */
#include "netfw/flow/PreLoadResFlowItem.h"

#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PreLoadResFlowItem, void);

// The static callback outlives the step and was given a bare this, so the registration must go
// before the object does.
PreLoadResFlowItem::~PreLoadResFlowItem() { PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress); }

void PreLoadResFlowItem::AddOtherPreLoadResources(const std::vector<std::shared_ptr<PreloadResourcesDataGenerate>>& rows) {
    otherResList = rows;
}

void PreLoadResFlowItem::OnFlowStart(const ObjectArray&) {
    engine::Debug::Log("开始预加载");
    // Removing first keeps a restarted step from being registered twice.
    PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress);
    PreloadManager::progressCallBack.Add(this, &PreLoadResFlowItem::PreLoadProgress);
    try {
        PreloadManager::StartLoad(otherResList);
    } catch (const std::exception& e) {
        // A missing or unreadable preload table ends the step, not its host.
        PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress);
        engine::Debug::LogError(std::string("PreLoad failed :") + e.what());
        Finish(std::string("PreLoad failed :") + e.what());
    }
}

void PreLoadResFlowItem::OnFlowFinished() {
    PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress);
}

void PreLoadResFlowItem::PreLoadProgress(int current, int count) {
    // An empty table counts as done at once; otherwise 2 of 3 goes on and 3 of 3 finishes.
    // Listeners hear the last report before the step ends.
    const bool done = count == 0 || current >= count;
    OnPreLoadProgressCallBack.Invoke(current, count, done);
    if (done) Finish(std::nullopt);
}
