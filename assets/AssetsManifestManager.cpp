/*
 * Translates the manifest's bundle names into load paths and answers dependency lookups from two
 * tables. The lookups by path, the hash and the manifest getter load the manifest on first use
 * through EnsureInit. LoadAssetsManifest replaces s_manifest and then has LoadDependenciePaths
 * build both tables from it, so the three belong together and change together.
 */
#include "assets/AssetsManifestManager.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "app/PathTool.h"
#include "assets/HotUpdateRecordName.h"
#include "assets/RecordManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/AssetBundle.h"
#include "engine/Log.h"

void AssetsManifestManager::Initialize() {
    if (s_isInit) return;
    // Set before loading, so a load that throws is not repeated by later lookups; they then find
    // empty tables. Another try takes a direct call of LoadAssetsManifest.
    s_isInit = true;
    LoadAssetsManifest();
}

void AssetsManifestManager::EnsureInit() {
    if (!s_isInit) Initialize();
}

void AssetsManifestManager::LoadAssetsManifest() {
    // The record defaults to false, so without a stored record the shipped manifest is read.
    const std::string path = RecordManager::GetBoolRecord(c_HotUpdateRecordName, c_useHotUpdateRecordKey, false)
                                 ? PathTool::GetAssetsBundlePersistentPath() + c_ManifestFileName
                                 : PathTool::GetAbsolutePath(ResLoadLocation::Streaming, c_ManifestFileName);
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) throw std::runtime_error("AssetsManifestManager: cannot open the bundle manifest " + path);
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::c_AssetName);
    bundle->Unload(false);  // the manifest object outlives its bundle
    if (!manifest)
        throw std::runtime_error("AssetsManifestManager: " + path + " holds no " +
                                 engine::AssetBundleManifest::c_AssetName);
    // Assigned only after both checks, so a failed reload leaves the earlier manifest and its
    // tables in use.
    s_manifest = std::move(manifest);
    LoadDependenciePaths();
}

void AssetsManifestManager::LoadDependenciePaths() {
    dependenciePathsDic.clear();
    std::vector<std::string> order;
    for (const std::string& bundle : s_manifest->GetAllAssetBundles()) {
        std::vector<std::string> paths;
        for (const std::string& dep : s_manifest->GetDirectDependencies(bundle))
            paths.push_back(ResourcesConfigManager::GetLoadPathBase(AssetsLoadType::AssetBundle, dep));
        // Keys and dependencies go through the same path function, so that their texts match
        // exactly in the lookups.
        std::string key = ResourcesConfigManager::GetLoadPathBase(AssetsLoadType::AssetBundle, bundle);
        // Two names that give the same path keep the first one's list. The key is copied into the
        // map and moved into `order` only afterwards.
        if (dependenciePathsDic.emplace(key, std::move(paths)).second) order.push_back(std::move(key));
    }

    std::unordered_set<std::string> needed;
    for (const auto& [key, deps] : dependenciePathsDic) needed.insert(deps.begin(), deps.end());
    hasDependenciesPathList.clear();
    // If a needs c, b needs c, and the manifest lists a, b, c, then `needed` is {c} and the list
    // becomes [c]. Walking `order` gives manifest order, which neither hash container would keep.
    // A dependency that is not itself listed as a bundle stays out.
    for (const std::string& key : order)
        if (needed.contains(key)) hasDependenciesPathList.push_back(key);
}

// The list holds direct dependencies only; a caller that needs the whole chain must ask again for
// each result, as the load controller does by recursion.
std::vector<std::string> AssetsManifestManager::GetAllDependenciesPaths(const std::string& path) {
    EnsureInit();
    // With no table at all, each path counts as having no dependencies and nothing is logged.
    if (dependenciePathsDic.empty()) return {};
    auto it = dependenciePathsDic.find(path);
    if (it != dependenciePathsDic.end()) return it->second;
    engine::Debug::LogError("没找到依赖 GetAllDependenciesName.Name :" + path +
                            " dependencieNamesDic=>" + std::to_string(dependenciePathsDic.size()));
    return {};
}

bool AssetsManifestManager::IsHaveDependencies(const std::string& path) {
    EnsureInit();
    return std::find(hasDependenciesPathList.begin(), hasDependenciesPathList.end(), path) !=
           hasDependenciesPathList.end();
}

// Takes the bundle's manifest name, not a load path like the two lookups above.
engine::Hash128 AssetsManifestManager::GetHash(const std::string& bundleName) {
    EnsureInit();
    return s_manifest ? s_manifest->GetAssetBundleHash(bundleName) : engine::Hash128{};
}

std::shared_ptr<engine::AssetBundleManifest> AssetsManifestManager::GetManifest() {
    EnsureInit();
    return s_manifest;
}

// Does not start a load: before the manifest is read, the map is empty.
std::map<std::string, std::vector<std::string>> AssetsManifestManager::GetDependencieNamesDic() {
    std::map<std::string, std::vector<std::string>> names;
    if (!s_manifest) return names;
    for (const std::string& bundle : s_manifest->GetAllAssetBundles())
        names[bundle] = s_manifest->GetDirectDependencies(bundle);
    return names;
}

void AssetsManifestManager::ResetForTests() {
    s_isInit = false;
    s_manifest.reset();
    dependenciePathsDic.clear();
    hasDependenciesPathList.clear();
}
