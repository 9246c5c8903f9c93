#pragma once
// Loads entries from bundle files: the load path is the bundle file's full
// path. An entry holds every object of the bundle and the open bundle;
// dependencies come from the bundle manifest (AssetsManifestManager).
// Main thread only.

#include "assets/LoaderBase.h"

class AssetBundleLoader : public LoaderBase {
public:
    using LoaderBase::LoaderBase;
    using LoaderBase::LoadAssets;

    engine::Routine LoadAssetsIEnumerator(std::string path, const engine::TypeInfo* resType,
                                          LoadCallBack callBack) override;
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path) override;
    // All objects as well: the caller picks by type.
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path, const engine::TypeInfo* type) override;
    std::vector<std::string> GetAllDependenciesName(const std::string& name) override;
    bool IsHaveDependencies(const std::string& name) override;

    // Opens the bundle file; null after the error "Load Sources failed! path: "
    // + the path. On Android the path's "jar:file://" prefixes are removed and
    // "apk!/assets" becomes "apk!assets" first.
    static std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path);
};
