#pragma once
// Flow step: downloads "HotUpdatePathData.txt" beside the region table the
// region step used, picks this channel's hot-update path (or the test path
// of the preferences) and runs the hot update with it. Finishes on NoUpdate
// or UpdateSuccess, fails on the failure statuses; the other statuses reach
// the host through OnHotUpdateStatus. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/HotUpdateStatus.h"
#include "netfw/flow/FlowItemBase.h"
#include "netfw/flow/HotUpdatePathData.h"

class HotupdateFlowItem : public FlowItemBase {
public:
    static constexpr const char* P_GameServerAreaData = "GameServerAreaData";
    static constexpr const char* P_GameServerAreaDataConfigURL = "GameServerAreaDataConfigURL";
    static constexpr const char* P_HotUpdatePathData = "HotUpdatePathData.txt";
    static constexpr const char* P_SelectHotUpdateTestPath = "SelectHotUpdateTestPath";

    CallBack<const HotUpdateStatusInfo&> OnHotUpdateStatus;

    // The table address beside `url`: everything after its last '/' replaced
    // by "HotUpdatePathData.txt"; a URL without a path gets "/HotUpdatePathData.txt"
    // appended. None (with `error`) for an absent address or one without '/'.
    static std::optional<std::string> HotUpdateConfigURL(const std::optional<std::string>& url, std::string& error);

    void ReceviceUpdateStatus(const HotUpdateStatusInfo& info);

protected:
    void OnFlowStart(const ObjectArray& paras) override;

private:
    void GetHotUpdatePath(const std::vector<std::shared_ptr<HotUpdatePathData>>& rows,
                          const std::optional<std::string>& error);
};
