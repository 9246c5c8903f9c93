/*
 * Finds the hot-update address for the running channel and drives the update to its end. The
 * address of the channel table is derived from the one that served the region table, so the region
 * step must have succeeded first. The downloaded rows go to GetHotUpdatePath, which starts the
 * update or, without asset bundles, reports that there is none. Both ways meet in
 * ReceviceUpdateStatus, which informs listeners and finishes the step.
 */
#include "netfw/flow/HotupdateFlowItem.h"

#include "app/ApplicationManager.h"
#include "assets/HotUpdateManager.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "netfw/flow/DataTableExtend.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/flow/SimpleFlowManager.h"

MUSEUM_REGISTER_TYPE(HotupdateFlowItem, void);

std::optional<std::string> HotupdateFlowItem::HotUpdateConfigURL(const std::optional<std::string>& url,
                                                                 std::string& error) {
    if (!url) {
        error = "url is null";
        return std::nullopt;
    }
    const std::string& full = *url;
    // The path starts after the authority; a '/' of "scheme://" is not a path.
    size_t authority = 0;
    if (size_t scheme = full.find("://"); scheme != std::string::npos) authority = scheme + 3;
    // ... and ends at the query or fragment, whose '/' are not path separators either.
    const std::string text = full.substr(0, full.find_first_of("?#", authority));
    size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash < authority) {
        if (authority == 0) {
            error = "no '/' in url ->" + full + "<-";
            return std::nullopt;
        }
        return text + "/" + P_HotUpdatePathData;
    }
    return text.substr(0, slash + 1) + P_HotUpdatePathData;
}

void HotupdateFlowItem::OnFlowStart(const ObjectArray&) {
    std::optional<std::string> url;
    // Without a manager or the variable, url stays empty and the step finishes with "url is null"
    // as the reason.
    if (flowManager) url = flowManager->GetVariable<std::string>(P_GameServerAreaDataConfigURL);
    engine::Debug::Log(std::string("P_GameServerAreaDataConfigURL:") + url.value_or(""));
    std::string error;
    std::optional<std::string> configUrl = HotUpdateConfigURL(url, error);
    if (!configUrl) {
        Finish("Parse URL failed :" + error);
        return;
    }
    engine::Debug::Log("hotupdateConfigUrl:" + *configUrl);
    std::weak_ptr<HotupdateFlowItem> self = WeakSelf<HotupdateFlowItem>();
    DataTableExtend::DownLoadTableConfig<HotUpdatePathData>(
        *configUrl, [self](const std::vector<std::shared_ptr<HotUpdatePathData>>& rows,
                           const std::optional<std::string>& downloadError) {
            if (auto step = self.lock()) step->GetHotUpdatePath(rows, downloadError);
        });
}

void HotupdateFlowItem::GetHotUpdatePath(const std::vector<std::shared_ptr<HotUpdatePathData>>& rows,
                                         const std::optional<std::string>& error) {
    if (error) {
        Finish("Download HotUpdatePathData failed :" + *error);
        return;
    }
    const std::string channel = ChannelProperty("ChannelName", "GameCenter");
    engine::Debug::Log("Download HotUpdatePathData count:" + std::to_string(rows.size()));
    std::shared_ptr<HotUpdatePathData> row;
    // The first row whose id equals the channel name exactly is used. An empty table also ends in
    // the "No Channel" error below.
    for (const auto& r : rows)
        if (r && r->m_key == channel) {
            row = r;
            break;
        }
    if (!row) {
        Finish("No Channel in HotUpdatePathData Channel:" + channel);
        return;
    }
    std::string path = row->m_HotupdatePath;
    // The test path replaces the table's path only after the channel's row was found, so a channel
    // without a row fails even when a test path is set.
    const std::string testPath = engine::PlayerPrefs::GetString(P_SelectHotUpdateTestPath, "");
    if (!testPath.empty()) path = testPath;
    engine::Debug::Log("Start hotUpdate in Channel:" + channel + "\nPath:" + path);
    ApplicationManager* app = ApplicationManager::Instance();
    if (app && app->UseAssetsBundle()) {
        std::weak_ptr<HotupdateFlowItem> self = WeakSelf<HotupdateFlowItem>();
        // The weak handle makes a status that arrives after the step is gone do nothing.
        HotUpdateManager::StartHotUpdate(path, HotUpdateCallBack::Bind(this, [self](const HotUpdateStatusInfo& info) {
            if (auto step = self.lock()) step->ReceviceUpdateStatus(info);
        }));
        return;
    }
    // Without asset bundles, or without an ApplicationManager, a completed NoUpdate status is made
    // up and sent down the normal route, so listeners still get a status and the step finishes as
    // a success.
    HotUpdateStatusInfo info;
    info.m_status = HotUpdateStatusEnum::NoUpdate;
    info.m_loadState = LoadState::CompleteState();
    ReceviceUpdateStatus(info);
}

void HotupdateFlowItem::ReceviceUpdateStatus(const HotUpdateStatusInfo& info) {
    // Listeners get the status before the step finishes, so they see the final one ahead of any
    // finish handler.
    OnHotUpdateStatus.Invoke(info);
    switch (info.m_status) {
        case HotUpdateStatusEnum::NoUpdate:
        case HotUpdateStatusEnum::UpdateSuccess:
            Finish(std::nullopt);
            break;
        case HotUpdateStatusEnum::VersionFileDownLoadFail:
        case HotUpdateStatusEnum::Md5FileDownLoadFail:
        case HotUpdateStatusEnum::UpdateFail:
            Finish(std::string("error:update failed! ") + HotUpdateStatusName(info.m_status));
            break;
        // Any other status is passed to the listeners only, and the step stays open for the next
        // one.
        default:
            break;
    }
}
