/*
 * Brings the installed asset bundles up to the server's version. CheckLocalVersion compares the
 * shipped and downloaded versions and drops downloads that are not newer. StartHotUpdate builds
 * the addresses and starts UpdateRoutine, which fetches the version file, then the manifest, then
 * each bundle whose hash differs, and ends in Finish. The hot update record ties these steps
 * together: it holds a hash for each installed bundle and a flag that makes the downloaded version
 * count. Progress and failures reach the caller through UpdateDateCallBack.
 */
#include "assets/HotUpdateManager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/ApplicationManager.h"
#include "app/BehaviourRuntime.h"
#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "assets/AssetsManifestManager.h"
#include "assets/MemoryManager.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetTypes.h"
#include "engine/FileIO.h"
#include "engine/GuardedCall.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::string ShippedFile(const std::string& name) { return engine::Application::streamingAssetsPath() + "/" + name; }
std::string PersistentFile(const std::string& name) { return PathTool::GetAssetsBundlePersistentPath() + name; }

// The shipped and the server's version files have lower-case names, while the downloaded copy
// keeps c_versionFileName as written. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string ToLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The content hash sealed at the end of a bundle file, when the bytes match it.
bool SealedHash(const std::string& bytes, engine::Hash128& out) {
    if (bytes.size() < 16) return false;
    engine::Hash128 stored;
    std::copy_n(bytes.end() - 16, 16, stored.bytes.begin());
    // The hash covers everything before the last 16 bytes. In a file of 116 bytes, the first 100
    // are hashed and compared with the 16 that follow.
    if (engine::Hash128::Compute(std::string_view(bytes.data(), bytes.size() - 16)) != stored) return false;
    out = stored;
    return true;
}

int ParseInt32(const nlohmann::json& value, const char* key) {
    // Only a text or a whole number can hold one (nothing nested is written out).
    if (!value.is_string() && !value.is_number_integer())
        throw std::runtime_error(std::string("version member ") + key + " is not a 32-bit integer: a " + value.type_name());
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    int out = 0;
    // from_chars checks the range and stops at the first character that does not fit, so the end
    // must be reached as well. 7 and "7" both give 7, while "7a", " 7", "+7" and 3000000000 are
    // refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error(std::string("version member ") + key + " is not a 32-bit integer: " + text);
    return out;
}

// The update coroutine needs a behaviour to run on, so the runtime's own one steps in when there
// is no ApplicationManager.
engine::Behaviour* RoutineHost() {
    if (ApplicationManager* app = ApplicationManager::Instance()) return app;
    return BehaviourRuntime::Instance();
}

}  // namespace

// ---- version

HotUpdateManager::VersionConfig HotUpdateManager::ParseVersion(const std::string& text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the version text is not JSON: ") + e.what());
    }
    // Tested first because operator[] would insert a null for a missing key, and the error would
    // then complain of a wrong type instead of a missing member.
    if (!json.is_object() || !json.contains(c_largeVersionKey) || !json.contains(c_smallVersonKey))
        throw std::runtime_error(std::string("the version text lacks ") + c_largeVersionKey + " or " + c_smallVersonKey);
    VersionConfig config;
    config.large = ParseInt32(json[c_largeVersionKey], c_largeVersionKey);
    config.small = ParseInt32(json[c_smallVersonKey], c_smallVersonKey);
    config.text = text;
    return config;
}

std::string HotUpdateManager::VersionTextOfFile(const std::string& path) {
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) throw std::runtime_error("the version file " + path + " cannot be opened");
    auto asset = bundle->LoadAsset<engine::TextAsset>(c_versionFileName);
    // The text is copied out before Unload(true) discards what the bundle loaded. Afterwards the
    // asset pointer is only tested for null.
    std::string text = asset ? asset->text() : std::string();
    bundle->Unload(true);
    if (!asset) throw std::runtime_error("the version file " + path + " holds no text asset Version");
    return text;
}

// Reports through `error` instead of throwing, for use on downloaded bytes. `error` is left
// untouched on success, so the caller must pass it in empty.
std::string HotUpdateManager::VersionTextOfBytes(std::string bytes, std::string& error) {
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    if (!bundle) {
        error = "the version file is not a sound bundle";
        return {};
    }
    auto asset = bundle->LoadAsset<engine::TextAsset>(c_versionFileName);
    std::string text = asset ? asset->text() : std::string();
    bundle->Unload(true);
    if (!asset) error = "the version file holds no text asset Version";
    return text;
}

std::string HotUpdateManager::ReadVersionContent() {
    if (ResourceManager::LoadType() != AssetsLoadType::AssetBundle)
        return ResourceIOTool::ReadStringByResource(std::string(c_versionFileName) + ".json");
    // Finish sets this flag after the downloaded version and manifest files are written. Until
    // then the shipped version counts, even if some new bundles are already on disk.
    if (RecordManager::GetBoolRecord(c_HotUpdateRecordName, c_useHotUpdateRecordKey, false)) {
        std::string text = VersionTextOfFile(PersistentFile(c_versionFileName));
        Debug::Log("沙盒路径版本：" + text);
        return text;
    }
    std::string text = VersionTextOfFile(ShippedFile(ToLower(c_versionFileName)));
    Debug::Log("Streaming路径版本：" + text);
    return text;
}

const HotUpdateManager::VersionConfig& HotUpdateManager::LocalVersion() {
    // If reading or parsing throws, s_versionConfig stays null and the next call tries again.
    // UpdateRoutine relies on that null to detect an unreadable local version. The returned
    // reference is valid only until s_versionConfig is reset.
    if (!s_versionConfig) s_versionConfig = std::make_unique<VersionConfig>(ParseVersion(ReadVersionContent()));
    return *s_versionConfig;
}

std::string HotUpdateManager::GetHotUpdateVersion() {
    const VersionConfig& v = LocalVersion();
    return std::to_string(v.large) + "." + std::to_string(v.small);
}

// ---- progress and reports

float HotUpdateManager::GetHotUpdateProgress(bool isDownLoadVersion, bool isDownLoadMd5, float progress) {
    // The flags tell which downloads are already finished. The version file fills 0 to 0.1, the
    // manifest 0.1 to 0.2 and the bundles the rest, so half of the bundle stage gives 0.2 + 0.5 *
    // 0.8 = 0.6.
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (!isDownLoadVersion) return progress * 0.1f;
    if (!isDownLoadMd5) return 0.1f + progress * 0.1f;
    return 0.2f + progress * 0.8f;
}

float HotUpdateManager::GetDownLoadFileProgress(int index) {
    if (s_downLoadList.empty()) {
        Debug::Log("更新列表为 0");
        return 0.95f;
    }
    // The extra one in the divisor keeps the last file below 1, which is left for Finish to
    // report. With four files, index 0 gives 0.2 and index 3 gives 0.8, which GetHotUpdateProgress
    // turns into 0.36 and 0.84.
    return static_cast<float>(index + 1) / static_cast<float>(s_downLoadList.size() + 1);
}

HotUpdateStatusInfo HotUpdateManager::GetUpdateInfo(HotUpdateStatusEnum status, float progress) {
    s_info.m_status = status;
    s_info.m_loadState = s_loadState;
    // Only an exact 1 counts as done. Finish reports a failed installation with progress 1 too, so
    // a receiver has to look at isFailed as well as isDone. The LoadState object is shared by
    // successive reports, so a kept report changes with the next one.
    s_loadState->isDone = progress == 1.0f;
    s_loadState->progress = progress;
    s_info.isFailed = status == HotUpdateStatusEnum::VersionFileDownLoadFail ||
                      status == HotUpdateStatusEnum::Md5FileDownLoadFail || status == HotUpdateStatusEnum::UpdateFail;
    return s_info;
}

void HotUpdateManager::UpdateDateCallBack(HotUpdateStatusEnum status, float progress) {
    // A missing callback is raised as an exception inside the guard, so it takes the same path as
    // an exception from the callback itself.
    engine::GuardedCall(
        [&] {
            HotUpdateStatusInfo info = GetUpdateInfo(status, progress);
            if (!s_UpdateCallBack) throw std::runtime_error("no status callback");
            s_UpdateCallBack.Invoke(info);
        },
        engine::CatchLog{.prefix = "UpdateDateCallBack Error :", .causes = false});
}

// ---- the download list

bool HotUpdateManager::IsSafeBundleName(const std::string& name) {
    // The name is appended to the persistent folder and to the download address, so it must not be
    // able to lead to another folder or drive. "a.b" passes, while "a/b", "a..b" and "c:a" are
    // refused.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

bool HotUpdateManager::CheckBundleList(const engine::AssetBundleManifest& serverManifest,
                                       const engine::AssetBundleManifest* localManifest) {
    // The new list is built aside and moved in at the end, so a refused manifest leaves
    // s_downLoadList empty and not half filled.
    s_downLoadList.clear();
    std::vector<DownLoadData> list;
    for (const auto& entry : serverManifest.entries()) {
        if (!IsSafeBundleName(entry.name)) {
            Debug::LogError("HotUpdate refuses the manifest: bundle name ->" + entry.name + "<- is not a plain file name");
            return false;
        }
        // Without a local manifest, every server bundle is listed. Bundles that only the local
        // manifest knows are neither listed nor deleted.
        engine::Hash128 local = localManifest ? localManifest->GetAssetBundleHash(entry.name) : engine::Hash128{};
        if (!local.isValid() || local != entry.hash) list.push_back({entry.name, entry.hash});
    }
    s_downLoadList = std::move(list);
    return true;
}

// ---- installed copies

bool HotUpdateManager::CopyMatches(const std::string& name, const engine::Hash128& hash) {
    if (!IsSafeBundleName(name) || !hash.isValid()) return false;
    // A bundle without a record yields the text "null", which is no hash and so matches nothing.
    // The file itself is examined only when the record already agrees, and both must carry the
    // wanted hash.
    engine::Hash128 recorded =
        engine::Hash128::Parse(RecordManager::GetStringRecord(c_HotUpdateRecordName, name, "null"));
    if (recorded != hash) return false;
    return engine::SealedHashOfFile(PersistentFile(name)) == hash;
}

bool HotUpdateManager::VerifyBundleBytes(const std::string& bytes, const engine::Hash128& expected) {
    engine::Hash128 sealed;
    // Intact bytes are not enough: a sound bundle of another version matches its own seal but not
    // the expected hash.
    return SealedHash(bytes, sealed) && sealed == expected;
}

// Both hash checks come before the commit, so bytes that fail them never replace the installed
// copy. The record is written last. If the process ends between commit and record, CopyMatches
// finds no matching record and the bundle is simply downloaded again.
bool HotUpdateManager::InstallBundle(const DownLoadData& item, engine::HttpRequest& download, std::string& error) {
    const engine::Hash128& sealed = download.sealedHash();
    if (!sealed.isValid()) return error = "the bytes do not match their content hash", false;
    if (sealed != item.md5) return error = "hash " + sealed.ToString() + " is not the manifest's " + item.md5.ToString(), false;
    if (!download.CommitDownload()) return error = "the file cannot be written", false;
    if (!RecordManager::AppendRecord(c_HotUpdateRecordName, item.name, item.md5.ToString()))
        return error = "the record cannot be written", false;
    return true;
}

void HotUpdateManager::CheckInstalledCopies() {
    std::error_code ec;
    const std::string folder = PathTool::GetAssetsBundlePersistentPath();
    // A write cut off by the end of the process leaves its temporary file.
    if (fs::is_directory(folder, ec)) {
        for (const auto& file : fs::directory_iterator(folder, ec)) {
            if (file.path().filename().string().find(".tmp-") == std::string::npos) continue;
            fs::remove(file.path(), ec);
            Debug::LogWarning("HotUpdate removes an unfinished download " + file.path().filename().string());
        }
    }
    RecordTable& table = RecordManager::GetData(c_HotUpdateRecordName);
    std::vector<std::string> stale;
    for (const auto& [key, field] : table) {
        // The flag shares the table with the bundle hashes but is no bundle name, so checking it
        // as one would drop it.
        if (key == c_useHotUpdateRecordKey) continue;
        engine::Hash128 hash = engine::Hash128::Parse(field.m_content);
        if (!CopyMatches(key, hash)) stale.push_back(key);
    }
    if (stale.empty()) return;
    // The stale keys are removed from a copy, which then replaces the saved table in a single
    // write. The live table is left alone while it is being walked, since erasing there would
    // invalidate the loop's iterator.
    RecordTable kept = table;
    for (const std::string& key : stale) {
        kept.erase(key);
        Debug::LogWarning("HotUpdate drops the record of " + key + ": its downloaded file is missing or does not match");
    }
    RecordManager::SaveData(c_HotUpdateRecordName, kept);
}

// ---- start-up check

bool HotUpdateManager::CheckLocalVersion() {
    try {
        // False means that the shipped or the downloaded version file is absent, or that a step
        // threw. True means that both versions were read and any outdated download was dropped.
        const std::string shippedPath = ShippedFile(ToLower(c_versionFileName));
        if (!fs::exists(shippedPath)) {
            Debug::LogError("本地 Version 文件不存在，请先创建本地文件！");
            return false;
        }
        CheckInstalledCopies();
        VersionConfig shipped = ParseVersion(VersionTextOfFile(shippedPath));
        const std::string persistentPath = PersistentFile(c_versionFileName);
        if (!fs::exists(persistentPath)) {
            Debug::Log("沙盒 Version 文件不存在！");
            return false;
        }
        VersionConfig persistent = ParseVersion(VersionTextOfFile(persistentPath));
        Debug::Log("largeVersionKey Streaming " + std::to_string(shipped.large) + " 本地 " +
                   std::to_string(persistent.large));
        Debug::Log("smallVersonKey Streaming  " + std::to_string(shipped.small) + " 本地 " +
                   std::to_string(persistent.small));
        // The small number counts only when the large ones are equal: 2.0 is newer than 1.9, and
        // 1.4 is newer than 1.3. Equal versions go on below, so the downloads are discarded and
        // the shipped assets are used.
        if (persistent.large > shipped.large || (persistent.large == shipped.large && persistent.small > shipped.small))
            return true;
        Debug::Log("Streaming版本比Persistent版本还要新");
        MemoryManager::FreeMemory();
        // Cleaning the record removes the flag and the bundle hashes, so ReadVersionContent turns
        // back to the shipped file. The cached version still describes the download and has to go
        // too, and the manifest is reloaded only after both.
        RecordManager::CleanRecord(c_HotUpdateRecordName);
        s_versionConfig.reset();
        AssetsManifestManager::LoadAssetsManifest();
        return true;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("HotUpdate CheckLocalVersion: ") + e.what());
        return false;
    }
}

// ---- the update

void HotUpdateManager::StartHotUpdate(const std::string& hotUpdateURL, const HotUpdateCallBack& callBack) {
    downLoadServicePath = hotUpdateURL;
    s_UpdateCallBack = callBack;
    s_versionConfig.reset();
    // A failure is only logged here. The routine then finds s_versionConfig null and reports
    // VersionFileDownLoadFail, so the caller still gets an answer through its callback.
    try {
        LocalVersion();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("HotUpdate cannot read the local version: ") + e.what());
    }
    // The parts are joined with slashes, so hotUpdateURL is expected without one at its end. The
    // base ends in a slash, because file names are appended to it directly.
    const std::string base = hotUpdateURL + "/" + c_platformFolder + "/" + engine::Application::version + "/";
    s_versionFileDownLoadPath = base + ToLower(c_versionFileName);
    s_ManifestFileDownLoadPath = base + AssetsManifestManager::c_ManifestFileName;
    s_resourcesFileDownLoadPath = base;
    Debug::Log("=====>" + s_versionFileDownLoadPath);
    RoutineHost()->StartCoroutine(UpdateRoutine());
}

// Each failure reports one status and ends the routine, and nothing is retried. The paths, caches
// and download list are static and used across the waits, so only one update may run at a time.
engine::Routine HotUpdateManager::UpdateRoutine() {
    using S = HotUpdateStatusEnum;
    // 1-3: the version file.
    UpdateDateCallBack(S::DownLoadingVersionFile, 0);
    auto versionRequest = engine::HttpClient::Get(s_versionFileDownLoadPath);
    Debug::Log("服务器获取版本文件 ：" + s_versionFileDownLoadPath);
    while (!versionRequest->isDone()) {
        UpdateDateCallBack(S::DownLoadingVersionFile, GetHotUpdateProgress(false, false, versionRequest->progress()));
        co_await engine::EndOfFrame{};
    }
    std::string error = versionRequest->error();
    VersionConfig server;
    if (error.empty()) {
        // The raw bytes are kept besides the parsed text because Finish writes exactly these to
        // disk.
        s_versionByteCache = versionRequest->body();
        s_versionFileCache = VersionTextOfBytes(s_versionByteCache, error);
        if (error.empty()) {
            try {
                server = ParseVersion(s_versionFileCache);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
    }
    if (error.empty() && !s_versionConfig) error = "the local version cannot be read";
    if (!error.empty()) {
        Debug::LogError("Version File DownLoad Error URL:" + s_versionFileDownLoadPath + " error:" + error);
        UpdateDateCallBack(S::VersionFileDownLoadFail, 0);
        co_return;
    }
    UpdateDateCallBack(S::DownLoadingVersionFile, 0.1f);
    Debug::Log("服务器版本：" + s_versionFileCache);
    // With local version 1.5, a server at 2.0 needs a new application, 1.7 leads to the bundle
    // download, and 1.5, 1.4 or 0.9 mean no update. The copy stays valid if s_versionConfig is
    // reset during a later wait.
    const VersionConfig local = *s_versionConfig;
    if (local.large < server.large) {
        Debug::Log("需要更新整包");
        UpdateDateCallBack(S::NeedUpdateApplication, 0.1f);
        co_return;
    }
    if (server.large < local.large) {
        Debug::Log("服务器大版本比较小，无需更新，直接进入游戏");
        UpdateDateCallBack(S::NoUpdate, 1);
        co_return;
    }
    if (local.small >= server.small) {
        Debug::Log("服务器小版本比较小或者相同，无需更新，直接进入游戏");
        UpdateDateCallBack(S::NoUpdate, 1);
        co_return;
    }
    Debug::Log("服务器小版本比较大，更新文件");
    UpdateDateCallBack(S::Updating, 0.1f);

    // 4-5: the bundle manifest.
    UpdateDateCallBack(S::DownLoadingManifestFile, 0.1f);
    auto manifestRequest = engine::HttpClient::Get(s_ManifestFileDownLoadPath);
    Debug::Log("服务器获取清单文件 ：" + s_ManifestFileDownLoadPath);
    while (!manifestRequest->isDone()) {
        UpdateDateCallBack(S::DownLoadingManifestFile, GetHotUpdateProgress(true, false, manifestRequest->progress()));
        co_await engine::EndOfFrame{};
    }
    if (!manifestRequest->error().empty()) {
        Debug::LogError("MD5 DownLoad Error " + manifestRequest->error());
        UpdateDateCallBack(S::Md5FileDownLoadFail, 0.1f);
        co_return;
    }
    co_await engine::EndOfFrame{};
    co_await engine::EndOfFrame{};
    s_ManifestByteCache = manifestRequest->body();
    s_ManifestCache.reset();
    if (auto bundle = engine::AssetBundle::LoadFromMemory(s_ManifestByteCache)) {
        s_ManifestCache = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::c_AssetName);
        // The manifest is used after its bundle is closed, so the loaded object must survive,
        // unlike the version asset whose text has been copied.
        bundle->Unload(false);
    }
    if (!s_ManifestCache) {
        Debug::LogError("MD5 DownLoad Error the manifest file holds no bundle manifest");
        UpdateDateCallBack(S::Md5FileDownLoadFail, 0.1f);
        co_return;
    }
    UpdateDateCallBack(S::DownLoadingManifestFile, 0.2f);

    // 6: what changed.
    std::shared_ptr<engine::AssetBundleManifest> localManifest;
    // A local manifest that cannot be read does not stop the update. The pointer stays null, every
    // bundle is listed, and the loop below still skips those whose installed copy matches.
    try {
        localManifest = AssetsManifestManager::GetManifest();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("HotUpdate reads no local manifest: ") + e.what());
    }
    if (!CheckBundleList(*s_ManifestCache, localManifest.get())) {
        UpdateDateCallBack(S::Md5FileDownLoadFail, 0.2f);
        co_return;
    }

    // 7: the bundles.
    Debug::Log("下载服务器文件到本地");
    UpdateDateCallBack(S::Updating, GetHotUpdateProgress(true, true, GetDownLoadFileProgress(0)));
    // The loop waits between files, so it walks its own copy of the list. GetDownLoadFileProgress
    // still takes its size from s_downLoadList.
    const std::vector<DownLoadData> list = s_downLoadList;
    for (size_t i = 0; i < list.size(); ++i) {
        const DownLoadData& item = list[i];
        const int index = static_cast<int>(i);
        // This lets a broken-off update resume. If three of ten bundles were installed before it
        // stopped, the next run passes over those three and downloads the other seven.
        if (CopyMatches(item.name, item.md5)) {
            Debug::Log("文件已更新完毕 " + item.name);
            UpdateDateCallBack(S::Updating, GetHotUpdateProgress(true, true, GetDownLoadFileProgress(index)));
            continue;
        }
        const std::string address = s_resourcesFileDownLoadPath + item.name;
        // Streamed to a file beside the installed copy: a bundle may outgrow any reply held in memory.
        auto request = engine::HttpClient::Download(address, PersistentFile(item.name));
        // No report is sent while a bundle downloads, so the progress moves in steps of one file.
        co_await request;
        std::string failure = request->error();
        if (failure.empty()) {
            if (!InstallBundle(item, *request, failure)) failure = "not installed: " + failure;
        }
        if (!failure.empty()) {
            Debug::LogError("下载出错！ " + address + " " + failure);
            // The bundles installed so far keep their files and records, but Finish is not
            // reached, so the version and manifest on disk stay as they were.
            UpdateDateCallBack(S::UpdateFail, GetHotUpdateProgress(true, true, GetDownLoadFileProgress(index)));
            co_return;
        }
        Debug::Log("下载成功！ " + address);
        UpdateDateCallBack(S::Updating, GetHotUpdateProgress(true, true, GetDownLoadFileProgress(index)));
    }

    // 8: install the version and the manifest, then mark the update complete.
    Finish();
}

// Runs once every listed bundle is in place. The chain of conditions stops at the first failed
// write, so the flag is saved only when both files have been written.
void HotUpdateManager::Finish() {
    using S = HotUpdateStatusEnum;
    // The manifest first: a version file newer than its manifest never stands.
    if (!engine::WriteFileAtomic(PersistentFile(AssetsManifestManager::c_ManifestFileName), s_ManifestByteCache) ||
        !engine::WriteFileAtomic(PersistentFile(c_versionFileName), s_versionByteCache) ||
        !RecordManager::SaveRecord(c_HotUpdateRecordName, c_useHotUpdateRecordKey, true)) {
        Debug::LogError("HotUpdate cannot install the version and manifest files");
        UpdateDateCallBack(S::UpdateFail, 1);
        return;
    }
    s_versionConfig.reset();
    // The new files are already installed at this point, so a reload that throws is only logged
    // and the update still counts as successful.
    try {
        ResourcesConfigManager::LoadResourceConfig();
        AssetsManifestManager::LoadAssetsManifest();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("HotUpdate reload after the update: ") + e.what());
    }
    ResourceManager::ReleaseAll(false);
    UpdateDateCallBack(S::UpdateSuccess, 1);
}

void HotUpdateManager::ResetForTests() {
    s_versionConfig.reset();
    downLoadServicePath.clear();
    s_versionFileDownLoadPath.clear();
    s_ManifestFileDownLoadPath.clear();
    s_resourcesFileDownLoadPath.clear();
    s_UpdateCallBack = {};
    s_versionFileCache.clear();
    s_versionByteCache.clear();
    s_ManifestCache.reset();
    s_ManifestByteCache.clear();
    s_downLoadList.clear();
    // A new object is made instead of clearing the old one, so a report still held from an earlier
    // run is not changed.
    s_loadState = std::make_shared<LoadState>();
    s_info = {};
}
