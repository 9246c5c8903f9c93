#pragma once
// The one way to load an asset or a text by logical name and to give it back.
// A logical name goes through the resources manifest (ResourcesConfigManager)
// to a load path of the load type; the asset load controller loads, caches
// and counts by load path.
//
// Whoever loads a name gives it back under the same name, once per load
// (DestoryAssetsCounter). A load that yields nothing holds no reference.
// A name the manifest does not know raises "RecourcesConfigManager can't
// find ->" + name + "<-" from Load, LoadAsync, LoadText and Release;
// DestoryAssetsCounter and GetResourceIsExist check the manifest first.
// Loads before Initialize raise std::logic_error. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/CallBack.h"
#include "assets/AssetsLoadController.h"
#include "assets/AssetsLoadType.h"
#include "engine/Asset.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"

class ResourceManager {
public:
    using AssetCallBack = AssetsLoadController::AssetCallBack;

    // Initialize(Resources, false).
    static void Initialize();
    // Caching is on while the game runs and either `useCache` or the bundle
    // mode asks for it. Releases everything the previous controller holds
    // (forced) and starts a new one with an empty cache.
    static void Initialize(AssetsLoadType loadType, bool useCache);

    static AssetsLoadType LoadType() { return loadType; }
    // The cache switch; the running controller keeps the value it was made with.
    static bool UseCache() { return s_useCache; }
    static void UseCache(bool value) { s_useCache = value; }
    // The current controller; null before Initialize.
    static AssetsLoadController* GetLoadAssetsController() { return loadAssetsController.get(); }

    // The entry's first object, or null.
    static std::shared_ptr<engine::Asset> Load(const std::string& name);
    // The entry's first object of exactly class T, or null after the error
    // "Error=> Load Name :" + name + "  Type:" + T's full name + "\n Load Object:" + what was found.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(LoadOfType(name, AssetTypeOf<T>()));
    }
    // The form behind the typed Load.
    static std::shared_ptr<engine::Asset> LoadOfType(const std::string& name, const engine::TypeInfo* type);

    // Loads in later frames; `callBack` gets the entry's first object, or null.
    static engine::Coroutine LoadAsync(const std::string& name, const AssetCallBack& callBack);
    // The same, asking the engine for objects of `resType` (null: any).
    static engine::Coroutine LoadAsync(const std::string& name, const engine::TypeInfo* resType,
                                       const AssetCallBack& callBack);

    // The text of the name's text asset, or nothing.
    static std::optional<std::string> LoadText(const std::string& name);

    // Gives back max(times, 1) references of the name; nothing for a name
    // the manifest does not know.
    static void DestoryAssetsCounter(const std::string& name, int times = 1);
    // The same with the object's name as logical name.
    static void DestoryAssetsCounter(const engine::Asset* obj, int times = 1);

    // Frees the cached entry of the name's load path when it holds no reference.
    static void Release(const std::string& name);
    static void ReleaseByPath(const std::string& path);
    // Frees every entry of the controller (nothing before Initialize).
    static void ReleaseAll(bool isForceAB);

    // Whether the manifest knows the name.
    static bool GetResourceIsExist(const std::string& name);

    // Drops the controller without releasing anything, and every manifest and
    // unload record (tests).
    static void ResetForTests();

    static inline AssetsLoadType loadType = AssetsLoadType::Resources;
    static inline std::shared_ptr<AssetsLoadController> loadAssetsController;

private:
    static AssetsLoadController& Controller();
    static std::string LoadPath(const std::string& name);
    // A load that returns no object gives back the reference it took.
    static void GiveBackUnused(AssetsLoadController& controller, const std::shared_ptr<AssetsData>& entry);

    static inline bool s_useCache = false;
};
