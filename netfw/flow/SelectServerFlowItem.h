#pragma once
// Flow step: picks the game server. In the release mode it downloads the
// chosen region's server table and takes one kept row at random, falling
// back to the shipped row of the channel property "NetworkID"; in the other
// modes a local hook (OnSelectServerLocal) completes it. Main thread only.

#include <functional>
#include <memory>

#include "netfw/flow/FlowItemBase.h"
#include "netfw/flow/GameServerAreaData.h"
#include "netfw/flow/SelectNetworkData.h"

class SelectServerFlowItem : public FlowItemBase {
public:
    static constexpr const char* P_GameServerAreaData = "GameServerAreaData";

    using Row = std::shared_ptr<SelectNetworkData>;
    CallBack<const Row&> OnSelectServerCompleted;
    // Outside the release mode: receives the action that completes the step.
    std::function<void(std::function<void(const Row&)> complete)> OnSelectServerLocal;

    void StartSelectServer(const std::shared_ptr<GameServerAreaData>& region);
    void SelectServerCompleted(const Row& row);

protected:
    void OnFlowStart(const ObjectArray& paras) override;
};
