#pragma once
// The bundle manifest, in terms of load paths: which bundle files each bundle
// file depends on directly, and which bundle files are a dependency of
// another. Read from the manifest bundle "StreamingAssets": the downloaded
// copy once a complete hot update is installed, else the shipped one.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AssetBundleManifest.h"
#include "engine/Hash128.h"

class AssetsManifestManager {
public:
    static constexpr const char* c_ManifestFileName = "StreamingAssets";

    // Once per process: marks the manager initialised, then LoadAssetsManifest.
    static void Initialize();
    // (Re)reads the manifest and rebuilds both tables. Throws
    // std::runtime_error when the manifest bundle cannot be opened or holds
    // no manifest (the tables then keep what they held).
    static void LoadAssetsManifest();

    // The direct dependencies' load paths of the bundle at `path`, in
    // manifest order. Unknown path: an error log and an empty list.
    static std::vector<std::string> GetAllDependenciesPaths(const std::string& path);
    // Whether `path` is a direct dependency of some bundle.
    static bool IsHaveDependencies(const std::string& path);
    // The manifest's content hash of the bundle (invalid for an unknown name).
    static engine::Hash128 GetHash(const std::string& bundleName);
    static std::shared_ptr<engine::AssetBundleManifest> GetManifest();
    // Each bundle's name with its direct dependencies' names (a new map).
    static std::map<std::string, std::vector<std::string>> GetDependencieNamesDic();

    // Forgets the manifest and the tables (tests).
    static void ResetForTests();

    static inline bool s_isInit = false;
    static inline std::shared_ptr<engine::AssetBundleManifest> s_manifest;
    // Load path of a bundle -> its direct dependencies' load paths.
    static inline std::unordered_map<std::string, std::vector<std::string>> dependenciePathsDic;
    // Load paths that are a direct dependency of at least one bundle, in manifest order.
    static inline std::vector<std::string> hasDependenciesPathList;

private:
    static void EnsureInit();
    static void LoadDependenciePaths();
};
