#include "netfw/flow/PreLoadResFlowItem.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PreLoadResFlowItem, void);

PreLoadResFlowItem::~PreLoadResFlowItem() { PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress); }

void PreLoadResFlowItem::AddOtherPreLoadResources(const std::vector<std::shared_ptr<PreloadResourcesDataGenerate>>& rows) {
    otherResList = rows;
}

void PreLoadResFlowItem::OnFlowStart(const ObjectArray&) {
    engine::Debug::Log("开始预加载");
    PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress);
    PreloadManager::progressCallBack.Add(this, &PreLoadResFlowItem::PreLoadProgress);
    PreloadManager::StartLoad(otherResList);
}

void PreLoadResFlowItem::OnFlowFinished() {
    PreloadManager::progressCallBack.Remove(this, &PreLoadResFlowItem::PreLoadProgress);
}

void PreLoadResFlowItem::PreLoadProgress(int current, int count) {
    const bool done = count == 0 || current >= count;
    OnPreLoadProgressCallBack.Invoke(current, count, done);
    if (done) Finish(std::nullopt);
}
