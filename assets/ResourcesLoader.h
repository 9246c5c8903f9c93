#pragma once
// Loads entries from the engine's built-in resources: the load path is a
// path below the resources folder, its extension (if any) removed before
// loading. An entry holds the one object found. Main thread only.

#include "assets/LoaderBase.h"

class ResourcesLoader : public LoaderBase {
public:
    using LoaderBase::LoaderBase;
    using LoaderBase::LoadAssets;

    engine::Routine LoadAssetsIEnumerator(std::string path, const engine::TypeInfo* resType,
                                          LoadCallBack callBack) override;
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path) override;
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path, const engine::TypeInfo* type) override;

private:
    // The entry for what the engine found, or null after the failure log.
    static std::shared_ptr<AssetsData> MakeEntry(const std::string& path, std::shared_ptr<engine::Asset> found);
};
