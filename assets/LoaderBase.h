#pragma once
// The loaders behind the asset load controller: each turns a load path into
// a new AssetsData for one load type. Loaders do not cache or count; the
// controller does. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "assets/AssetsData.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"

class AssetsLoadController;

class LoaderBase {
public:
    using LoadCallBack = CallBack<std::shared_ptr<AssetsData>>;

    explicit LoaderBase(AssetsLoadController* controller) : loadAssetsController(controller) {}
    virtual ~LoaderBase() = default;

    // The owning controller (not owned).
    AssetsLoadController* loadAssetsController;

    // A per-frame routine: loads the entry of `path` (objects of `resType`
    // when given) and passes it, or null, to `callBack`.
    virtual engine::Routine LoadAssetsIEnumerator(std::string path, const engine::TypeInfo* resType,
                                                  LoadCallBack callBack) = 0;
    // A new entry for `path`; null (logged) on failure.
    virtual std::shared_ptr<AssetsData> LoadAssets(const std::string& path) = 0;
    // The same, asking for objects of `type`.
    virtual std::shared_ptr<AssetsData> LoadAssets(const std::string& path, const engine::TypeInfo* type) = 0;
    template <class T>
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path) {
        return LoadAssets(path, AssetTypeOf<T>());
    }
    // The load paths of the entry's direct dependencies, in order.
    virtual std::vector<std::string> GetAllDependenciesName(const std::string& /*name*/) { return {}; }
    // Whether the entry is a direct dependency of another entry.
    virtual bool IsHaveDependencies(const std::string& /*name*/) { return false; }
};
