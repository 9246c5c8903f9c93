#pragma once
// Built-in resources: the assets of the files below
// Application::builtinResourcesPath, loaded by path without extension
// ("ui/LoginWindow" loads "res/ui/LoginWindow.template"). File kinds and
// names: AssetSource.h. Files that differ only in extension make one path;
// its assets come in file-name order and the first is the path's main asset.
//
// A path is read once and its assets stay loaded (a later load gives the same
// objects) until they are unloaded. Paths are plain relative paths: one that
// leaves the resources folder is refused with an error and loads nothing.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"

namespace engine {

using AssetMatch = std::function<bool(const Asset&)>;

// An asynchronous built-in load; done in a later frame, on the main thread.
class ResourceRequest : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    // Null until done, and when nothing was found.
    const std::shared_ptr<Asset>& asset() const { return m_asset; }

private:
    friend class Resources;
    bool m_done = false;
    std::shared_ptr<Asset> m_asset;
};

class Resources {
public:
    // The path's main asset, or with a type the first of its assets that is
    // (or derives from) the type; null when there is none (no log).
    static std::shared_ptr<Asset> Load(std::string_view path, const TypeInfo* type = nullptr);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadMatching(path, IsOf<T>));
    }

    // The same load, run by the frame loop: the request completes in the
    // frame after this call at the earliest (await it in a routine).
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, const TypeInfo* type = nullptr);
    template <class T>
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path) {
        return LoadAsyncMatching(path, IsOf<T>);
    }

    // Unloads one asset (loaded from the resources or a bundle): it reads as
    // destroyed, and a later load of its path reads it anew. Templates and
    // bundles cannot be unloaded this way (an error is logged).
    static void UnloadAsset(Asset* asset);
    // Unloads every loaded asset that no code holds a std::shared_ptr to.
    // Done at once; the returned operation is already complete.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

    // The forms behind the typed loads: the first asset of the path that `match` accepts.
    static std::shared_ptr<Asset> LoadMatching(std::string_view path, const AssetMatch& match);
    static std::shared_ptr<ResourceRequest> LoadAsyncMatching(std::string_view path, AssetMatch match);

    // Every live loaded asset (from the resources and bundles), in load order.
    static std::vector<std::shared_ptr<Asset>> Internal_LoadedAssets();
    // Unloads every asset and closes every bundle; called by Engine::Reset.
    static void Internal_Reset();

private:
    template <class T>
    static bool IsOf(const Asset& a) {
        return dynamic_cast<const T*>(&a) != nullptr;
    }
};

}  // namespace engine
