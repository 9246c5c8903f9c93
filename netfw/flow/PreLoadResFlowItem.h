#pragma once
// Flow step: preloads the resources of the preload table after the extra
// rows, reporting (current, count, done); finishes when done. Main thread only.

#include <memory>
#include <vector>

#include "assets/PreloadManager.h"
#include "netfw/flow/FlowItemBase.h"

class PreLoadResFlowItem : public FlowItemBase {
public:
    ~PreLoadResFlowItem() override;

    CallBack<int, int, bool> OnPreLoadProgressCallBack;
    std::vector<std::shared_ptr<PreloadResourcesDataGenerate>> otherResList;

    void AddOtherPreLoadResources(const std::vector<std::shared_ptr<PreloadResourcesDataGenerate>>& rows);
    void PreLoadProgress(int current, int count);

protected:
    void OnFlowStart(const ObjectArray& paras) override;
    void OnFlowFinished() override;
};
