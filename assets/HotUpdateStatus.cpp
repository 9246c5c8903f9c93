/*
 * Maps each hot-update status to its enumerator's spelling as a string literal, so the returned
 * pointer stays valid for the whole run and is never freed.
 */
#include "assets/HotUpdateStatus.h"

const char* HotUpdateStatusName(HotUpdateStatusEnum status) {
    switch (status) {
        case HotUpdateStatusEnum::NoUpdate: return "NoUpdate";
        case HotUpdateStatusEnum::NeedUpdateApplication: return "NeedUpdateApplication";
        case HotUpdateStatusEnum::VersionFileDownLoadFail: return "VersionFileDownLoadFail";
        case HotUpdateStatusEnum::Md5FileDownLoadFail: return "Md5FileDownLoadFail";
        case HotUpdateStatusEnum::UpdateFail: return "UpdateFail";
        case HotUpdateStatusEnum::UpdateSuccess: return "UpdateSuccess";
        case HotUpdateStatusEnum::DownLoadingVersionFile: return "DownLoadingVersionFile";
        case HotUpdateStatusEnum::DownLoadingManifestFile: return "DownLoadingManifestFile";
        case HotUpdateStatusEnum::Updating: return "Updating";
    }
    // Reached only by a value that is no enumerator, such as 9 cast to the enum.
    return "?";
}
