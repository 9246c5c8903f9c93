#pragma once
// The status reports of the hot update: what stage it is in, its overall
// progress, and whether it failed. Plain data; main thread only.

#include <memory>
#include <string>

#include "app/CallBack.h"
#include "app/LoadState.h"
#include "engine/Hash128.h"

enum class HotUpdateStatusEnum {
    NoUpdate = 0,
    NeedUpdateApplication = 1,
    VersionFileDownLoadFail = 2,
    Md5FileDownLoadFail = 3,
    UpdateFail = 4,
    UpdateSuccess = 5,
    DownLoadingVersionFile = 6,
    DownLoadingManifestFile = 7,
    Updating = 8,
};

const char* HotUpdateStatusName(HotUpdateStatusEnum status);

struct HotUpdateStatusInfo {
    HotUpdateStatusEnum m_status = HotUpdateStatusEnum::NoUpdate;
    // The one progress record shared by every report of the manager.
    std::shared_ptr<LoadState> m_loadState;
    bool isFailed = false;
};

using HotUpdateCallBack = CallBack<const HotUpdateStatusInfo&>;

// One bundle to download: its name and the server manifest's hash of it.
struct DownLoadData {
    std::string name;
    engine::Hash128 md5;
};
