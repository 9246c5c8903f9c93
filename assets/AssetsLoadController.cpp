/*
 * Keeps one entry per path in assetsCaches and balances its refCount between loads and give-backs.
 * A load takes the direct dependencies by recursion, then looks in the cache, then asks the
 * loader, and ends in Count; the asynchronous routine follows the same order and settles the
 * result in its `complete` lambda. DestoryAssetsCounter walks the same dependencies to undo one
 * load. Reaching zero only reports the entry to AssetsUnloadHandler; the memory goes in Release,
 * ReleaseAll or Retire, which all end in UnloadAssets.
 */
#include "assets/AssetsLoadController.h"

#include <algorithm>

#include "app/BehaviourRuntime.h"
#include "assets/AssetBundleLoader.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/ResourcesLoader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Shader.h"
#include "engine/Template.h"

AssetsLoadController::AssetsLoadController(AssetsLoadType loadType_, bool useCache_)
    : loadType(loadType_), useCache(useCache_) {
    // Any value other than AssetBundle selects the built-in resources.
    if (loadType == AssetsLoadType::AssetBundle)
        loader = std::make_unique<AssetBundleLoader>(this);
    else
        loader = std::make_unique<ResourcesLoader>(this);
}

// ---- synchronous loads

void AssetsLoadController::Count(const std::shared_ptr<AssetsData>& entry, const std::string& path) {
    if (!useCache) return;
    ++entry->refCount;
    AssetsUnloadHandler::MarkUseAssets(entry, loader->IsHaveDependencies(path));
}

// Undoes loads that already succeeded; DestoryAssetsCounter also takes back what those loads added
// further down the dependency chain.
void AssetsLoadController::GiveBack(const std::vector<std::string>& paths) {
    if (!useCache) return;
    for (const std::string& p : paths) DestoryAssetsCounter(p);
}

// Objects are compared by pointer and new ones go to the end, so the main asset stays the same:
// cached [A, B] and loaded [B, C] give [A, B, C].
void AssetsLoadController::Merge(AssetsData& cached, AssetsData& loaded) {
    AssetsData::AssetList objects = cached.Assets();
    for (const auto& a : loaded.Assets())
        if (std::find(objects.begin(), objects.end(), a) == objects.end()) objects.push_back(a);
    // Goes through the setter so that objectsSize is measured again.
    cached.Assets(std::move(objects));
    // A bundle opened again for the new objects belongs to the cached entry
    // now, so that freeing the entry closes it.
    if (loaded.AssetBundle() && !cached.AssetBundle()) cached.AssetBundle(loaded.AssetBundle());
}

std::shared_ptr<AssetsData> AssetsLoadController::LoadAssets(const std::string& path) {
    return LoadAssets(path, nullptr);
}

std::shared_ptr<AssetsData> AssetsLoadController::LoadAssets(const std::string& path, const engine::TypeInfo* type) {
    const std::vector<std::string> deps = loader->GetAllDependenciesName(path);
    // Runs even when the path is cached, because each load must add what a give-back later takes.
    // If A needs B and C, and both need D, one load of A adds 1 to A, B and C and 2 to D. The
    // dependency graph must have no cycle, or this recursion would not end.
    for (const std::string& dep : deps) LoadAssets(dep);

    std::shared_ptr<AssetsData> cached;
    if (auto it = assetsCaches.find(path); it != assetsCaches.end()) cached = it->second;
    std::shared_ptr<AssetsData> entry;
    // The type only decides whether to ask the loader again. If the new objects hold none of that
    // type either, the entry is still returned and counted, so the caller must check for the
    // object it wants.
    if (cached && (!type || cached->GetAssets(type))) {
        entry = cached;
    } else {
        std::shared_ptr<AssetsData> loaded = type ? loader->LoadAssets(path, type) : loader->LoadAssets(path);
        if (!loaded) {
            engine::Debug::LogError("资源加载失败：" + path);
            GiveBack(deps);
            return nullptr;
        }
        if (cached) {
            Merge(*cached, *loaded);
            entry = cached;
        } else {
            entry = loaded;
            if (useCache) assetsCaches[path] = entry;
        }
    }
    Count(entry, path);
    return entry;
}

// ---- asynchronous loads

engine::Coroutine AssetsLoadController::LoadAsync(const std::string& path, const engine::TypeInfo* type,
                                                  const AssetCallBack& callBack) {
    // shared_from_this needs the controller to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    return BehaviourRuntime::Instance()->StartCoroutine(LoadAsyncRoutine(shared_from_this(), path, type, callBack));
}

namespace {

// Marks a path as being in the loader for as long as the routine frame lives,
// also when the routine is stopped.
class LoadingMark {
public:
    LoadingMark(std::unordered_set<std::string>& set, const std::string& path) : m_set(set), m_path(path) {
        m_set.insert(m_path);
    }
    ~LoadingMark() { m_set.erase(m_path); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    // A reference is enough: the routine's frame also holds `self`, a parameter destroyed after
    // the frame's locals, so the set outlives the mark.
    std::unordered_set<std::string>& m_set;
    std::string m_path;
};

}  // namespace

// Static, with the controller passed as a shared pointer, because a member coroutine would keep
// only a raw `this` across its waits.
engine::Routine AssetsLoadController::LoadAsyncRoutine(std::shared_ptr<AssetsLoadController> self, std::string path,
                                                       const engine::TypeInfo* type, AssetCallBack callBack) {
    const std::vector<std::string> deps = self->loader->GetAllDependenciesName(path);
    // Dependencies load one after another, each to its end, and each takes at least one frame
    // because of the wait that closes this routine. They get an empty callback, as only their
    // entries and references matter here.
    for (const std::string& dep : deps) co_await LoadAsyncRoutine(self, dep, nullptr, {});
    while (self->m_loading.contains(path)) co_await engine::NextFrame{};

    // Completes the load with the cached entry, else with `loaded`.
    auto complete = [self, path, deps, callBack](const std::shared_ptr<AssetsData>& loaded) {
        // Tested on completion because Retire may run while the loader is working. The
        // dependencies' references are not given back, since Retire has already emptied the cache
        // that held them.
        if (self->m_retired) {
            // Nobody holds the entry: close the bundle this load opened. Built-in
            // objects stay, as the next controller may hold them.
            if (loaded && loaded->AssetBundle()) loaded->AssetBundle()->Unload(true);
            callBack.Invoke(nullptr);
            return;
        }
        std::shared_ptr<AssetsData> entry = loaded;
        // A synchronous load may have stored the path meanwhile: the entry stays single.
        if (auto it = self->assetsCaches.find(path); it != self->assetsCaches.end()) entry = it->second;
        // The cached entry wins over the one just loaded. The second bundle is closed with its
        // objects, as no entry refers to it.
        if (loaded && loaded != entry && loaded->AssetBundle()) loaded->AssetBundle()->Unload(true);
        if (!entry) {
            self->GiveBack(deps);
            callBack.Invoke(nullptr);
            return;
        }
        if (self->useCache) self->assetsCaches[path] = entry;
        self->Count(entry, path);
        // Comes last, so the callback already sees the entry stored and counted and may give it
        // back at once.
        callBack.Invoke(entry->MainAsset());
    };

    // A load that waited for another one comes here too. If the first stored the path, `complete`
    // finds the entry and adds this load's own reference; if it failed, this load asks the loader
    // itself.
    if (self->m_retired || self->assetsCaches.contains(path)) {
        complete(nullptr);
    } else {
        // The mark ends with this block, before the closing frame wait, so waiting loads can go on
        // as soon as the loader is done.
        LoadingMark mark(self->m_loading, path);
        co_await self->loader->LoadAssetsIEnumerator(path, type, LoaderBase::LoadCallBack::Bind(self.get(), complete));
    }
    co_await engine::NextFrame{};
}

// ---- giving back and freeing

void AssetsLoadController::DestoryAssetsCounter(const std::string& path) {
    auto it = assetsCaches.find(path);
    if (it == assetsCaches.end()) {
        if (useCache) engine::Debug::LogError("未加载资源，不能Destroy ：" + path);
        return;
    }
    std::shared_ptr<AssetsData> entry = it->second;
    if (entry->refCount <= 0) {
        // More given back than was taken: refused, so that the dependencies
        // keep the references other loads hold.
        engine::Debug::LogError("资源引用计数错误：(" + std::to_string(entry->refCount - 1) + ") " + entry->assetPath);
        entry->refCount = 0;
        AssetsUnloadHandler::DiscardAssets(entry);
        return;
    }
    if (--entry->refCount == 0) AssetsUnloadHandler::DiscardAssets(entry);
    // Done on every give-back, not just on reaching zero, to match the load, which counts its
    // dependencies each time.
    for (const std::string& dep : loader->GetAllDependenciesName(path)) DestoryAssetsCounter(dep);
}

void AssetsLoadController::Release(const std::string& path) {
    auto it = assetsCaches.find(path);
    if (it == assetsCaches.end() || it->second->refCount > 0) return;
    // This copy keeps the entry alive while it is unloaded and then erased from the map.
    std::shared_ptr<AssetsData> entry = it->second;
    UnloadAssets(*entry, true);
    assetsCaches.erase(path);
    engine::Debug::LogWarning("彻底释放" + path);
}

void AssetsLoadController::ReleaseAll(bool isForceAB) {
    // The map is moved out before anything is unloaded, so code reached from an unload finds an
    // empty cache instead of half-freed entries. The clear is needed because a moved-from map has
    // no guaranteed content.
    auto caches = std::move(assetsCaches);
    assetsCaches.clear();
    for (auto& [path, entry] : caches) UnloadAssets(*entry, isForceAB);
}

void AssetsLoadController::Retire() {
    // Set once and not taken back; an asynchronous load that completes afterwards reads it and
    // stores nothing.
    m_retired = true;
    ReleaseAll(true);
}

void AssetsLoadController::UnloadAssets(AssetsData& assets, bool isForceAB) {
    if (!useCache) return;
    if (!assets.Assets().empty() && isForceAB) {
        AssetsData::AssetList objects = assets.Assets();
        for (const auto& obj : objects) {
            if (obj) engine::Debug::LogWarning("释放资源" + obj->ToString());
            UnloadObject(obj);
        }
        assets.Assets({});
    }
    // Without isForceAB the bundle is closed but its loaded objects stay alive and listed in the
    // entry. Storing null also sets the measured bundle size to 0.
    if (const auto& bundle = assets.AssetBundle()) {
        bundle->Unload(isForceAB);
        assets.AssetBundle(nullptr);
    }
}

void AssetsLoadController::UnloadObject(const std::shared_ptr<engine::Asset>& obj) {
    // An object may already have been destroyed through another holder, so it is skipped.
    if (!obj || obj->IsDestroyed()) return;
    if (dynamic_cast<engine::Shader*>(obj.get())) return;
    if (dynamic_cast<engine::Template*>(obj.get())) {
        // A template stands for scene objects: never destroyed in the built-in mode.
        if (loadType == AssetsLoadType::AssetBundle) engine::Asset::DestroyImmediate(obj.get(), true);
        return;
    }
    if (auto* bundle = dynamic_cast<engine::AssetBundle*>(obj.get())) {
        bundle->Unload(true);
        return;
    }
    engine::Resources::UnloadAsset(obj.get());
}
