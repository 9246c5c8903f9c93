#pragma once
// Loads, caches and reference-counts asset entries by load path (never by
// logical name) through the loader of the load type. A load takes the
// entry's dependencies first; every counted load adds one reference to the
// entry and to each dependency, and every give-back takes one from each; a
// load that fails gives its dependencies' references back at once.
// Entries at zero references stay cached (and usable) on the unused list of
// AssetsUnloadHandler until Release frees them. With useCache off nothing is
// cached or counted: every load builds a fresh entry.
//
// ResourceManager owns one controller at a time, through a shared pointer:
// asynchronous loads keep their controller alive until they end, and a
// controller retired by ResourceManager::Initialize ends them with null.
// Main thread only; asynchronous loads are routines on BehaviourRuntime.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/CallBack.h"
#include "assets/AssetsData.h"
#include "assets/AssetsLoadType.h"
#include "assets/LoaderBase.h"
#include "engine/Routine.h"

class AssetsLoadController : public std::enable_shared_from_this<AssetsLoadController> {
public:
    using AssetCallBack = CallBack<std::shared_ptr<engine::Asset>>;

    AssetsLoadController(AssetsLoadType loadType, bool useCache);

    // Load path (exact text) -> entry.
    std::unordered_map<std::string, std::shared_ptr<AssetsData>> assetsCaches;
    std::unique_ptr<LoaderBase> loader;
    AssetsLoadType loadType;
    bool useCache;

    const std::unordered_map<std::string, std::shared_ptr<AssetsData>>& GetLoadAssets() const { return assetsCaches; }

    // The entry of `path` (cached, else loaded), or null after the error
    // "资源加载失败：" + path.
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path);
    // The same, needing an object of exactly `type`: a cached entry without
    // one is loaded again and the new objects are appended to it.
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path, const engine::TypeInfo* type);
    template <class T>
    std::shared_ptr<AssetsData> LoadAssets(const std::string& path) {
        return LoadAssets(path, AssetTypeOf<T>());
    }

    // Starts the asynchronous load of `path` (objects of `type` when given,
    // for an entry not yet cached). `callBack` gets the entry's first object,
    // or null. Overlapping loads of one path wait for the first.
    engine::Coroutine LoadAsync(const std::string& path, const engine::TypeInfo* type, const AssetCallBack& callBack);

    // Gives back one reference of the entry and of its dependencies. An entry
    // at zero references refuses it (an error log; nothing is taken from the
    // dependencies); a path that is not cached logs "未加载资源，不能Destroy ："
    // + path when caching is on.
    void DestoryAssetsCounter(const std::string& path);
    // Frees the entry when it holds no reference (its dependencies stay).
    void Release(const std::string& path);
    // Frees every entry whatever its count, and empties the cache.
    void ReleaseAll(bool isForceAB);
    // Frees the entry's objects (with isForceAB) and closes its bundle (its
    // objects destroyed with it only with isForceAB). Nothing without useCache.
    void UnloadAssets(AssetsData& assets, bool isForceAB);
    // Frees one object by its kind: shaders never; templates only in the
    // bundle mode; bundles with their objects; any other asset by the
    // engine's single-asset unload.
    void UnloadObject(const std::shared_ptr<engine::Asset>& obj);

    // ReleaseAll(true), and asynchronous loads still running end with null.
    void Retire();

private:
    static engine::Routine LoadAsyncRoutine(std::shared_ptr<AssetsLoadController> self, std::string path,
                                            const engine::TypeInfo* type, AssetCallBack callBack);
    // Adds the reference of a load and reports the use.
    void Count(const std::shared_ptr<AssetsData>& entry, const std::string& path);
    void Merge(AssetsData& cached, AssetsData& loaded);
    // A load that failed gives back the references its dependencies gained.
    void GiveBack(const std::vector<std::string>& paths);

    // Paths with an asynchronous load in the loader.
    std::unordered_set<std::string> m_loading;
    bool m_retired = false;
};
