#pragma once
// Replaces changed asset bundles without a new application package.
//
// Version files are bundles holding one text asset "Version", the JSON
// {"LargeVersion": n, "SmallVerson": n}. The shipped set lives in the
// streaming folder ("version", "StreamingAssets" and the bundles); downloads
// go to the persistent bundle folder (<persistent>/Resources/). The server
// keeps the same files below <address>/Android/<application version>/.
//
// Record table "HotUpdateRecord": bundle name -> the downloaded copy's hash
// text (missing: the shipped copy is used); "UseHotUpdate" -> true once a
// complete update is installed (the version file and the bundle manifest
// are then read from the persistent folder).
//
// Downloads are untrusted: a bundle name that is not a plain file name is
// refused with the whole manifest; a bundle is recorded only once its bytes
// are written completely (temporary file, rename) and its hash matches the
// server manifest's. The start-up check drops records whose file is missing
// or does not match (an interrupted write), deletes leftover temporary files
// and never counts an interrupted finish as an installed update.
//
// Main thread only: the update runs as a routine on the application object.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/HotUpdateStatus.h"
#include "engine/AssetBundleManifest.h"
#include "engine/Routine.h"

namespace engine {
class HttpRequest;
}

class HotUpdateManager {
public:
    static constexpr const char* c_versionFileName = "Version";
    static constexpr const char* c_largeVersionKey = "LargeVersion";
    static constexpr const char* c_smallVersonKey = "SmallVerson";
    static constexpr const char* c_HotUpdateRecordName = "HotUpdateRecord";
    static constexpr const char* c_useHotUpdateRecordKey = "UseHotUpdate";
    static constexpr const char* c_platformFolder = "Android";

    // Stores the address and the callback, reads the local version, builds
    // the server addresses and starts the update routine.
    static void StartHotUpdate(const std::string& hotUpdateURL, const HotUpdateCallBack& callBack);
    // The start-up check of the bundle mode: true when it ran to a decision,
    // false when a version file is missing or could not be read.
    static bool CheckLocalVersion();
    // "<large>.<small>" of the local version (read once and kept).
    static std::string GetHotUpdateVersion();
    static float GetHotUpdateProgress(bool isDownLoadVersion, bool isDownLoadMd5, float progress);
    static float GetDownLoadFileProgress(int index);
    // Fills s_downLoadList with the bundles of the server manifest whose
    // hash differs from the local one; false (list empty, logged) when a
    // name is not a plain file name.
    static bool CheckBundleList(const engine::AssetBundleManifest& serverManifest,
                                const engine::AssetBundleManifest* localManifest);
    static void UpdateDateCallBack(HotUpdateStatusEnum status, float progress);
    static HotUpdateStatusInfo GetUpdateInfo(HotUpdateStatusEnum status, float progress);

    // Whether a downloaded bundle name may become a file name.
    static bool IsSafeBundleName(const std::string& name);
    // Whether bundle bytes match their sealed content hash and that hash is `expected`.
    static bool VerifyBundleBytes(const std::string& bytes, const engine::Hash128& expected);

    // Forgets every static (tests).
    static void ResetForTests();

    struct VersionConfig {
        int large = 0;
        int small = 0;
        std::string text;
    };
    static inline std::unique_ptr<VersionConfig> s_versionConfig;
    static inline std::string downLoadServicePath;
    static inline std::string s_versionFileDownLoadPath;
    static inline std::string s_ManifestFileDownLoadPath;
    static inline std::string s_resourcesFileDownLoadPath;
    static inline HotUpdateCallBack s_UpdateCallBack;
    static inline std::string s_versionFileCache;
    static inline std::string s_versionByteCache;
    static inline std::shared_ptr<engine::AssetBundleManifest> s_ManifestCache;
    static inline std::string s_ManifestByteCache;
    static inline std::vector<DownLoadData> s_downLoadList;

    // The version text's two numbers; std::runtime_error naming what is wrong.
    static VersionConfig ParseVersion(const std::string& text);
    // The text asset "Version" of version bundle bytes; "" and `error` set
    // when the bytes are no bundle or hold no such asset.
    static std::string VersionTextOfBytes(std::string bytes, std::string& error);

private:
    static engine::Routine UpdateRoutine();
    static std::string ReadVersionContent();
    static const VersionConfig& LocalVersion();
    // The text asset "Version" of a version bundle file; throws.
    static std::string VersionTextOfFile(const std::string& path);
    // Checks a finished download's seal against the manifest, commits its file and records it.
    static bool InstallBundle(const DownLoadData& item, engine::HttpRequest& download, std::string& error);
    static bool CopyMatches(const std::string& name, const engine::Hash128& hash);
    static void CheckInstalledCopies();
    static void Finish();

    static inline std::shared_ptr<LoadState> s_loadState = std::make_shared<LoadState>();
    static inline HotUpdateStatusInfo s_info;
};
