/*
 * Loads and gives back assets by logical name, on top of one shared controller that works by load
 * path. Each load first fetches the controller, then resolves the name through the manifest, then
 * asks the controller for an entry and picks an object from it. When a synchronous load finds no
 * fitting object, the reference just taken is returned at once, because the caller gets null and
 * has nothing to give back. Initialize has to run before the first load, while the release calls
 * do nothing useful without a controller.
 */
#include "assets/ResourceManager.h"

#include <algorithm>
#include <stdexcept>

#include "assets/AssetsManifestManager.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/AssetTypes.h"
#include "engine/Log.h"

void ResourceManager::Initialize() { Initialize(AssetsLoadType::Resources, false); }

void ResourceManager::Initialize(AssetsLoadType type, bool useCache) {
    // Outside play mode the cache is off even for bundles; while playing, (AssetBundle, false)
    // still turns it on.
    s_useCache = engine::Application::isPlaying && (useCache || type == AssetsLoadType::AssetBundle);
    loadType = type;
    // The old controller is retired explicitly because replacing the pointer need not destroy it:
    // another holder of the shared_ptr may keep it alive.
    if (loadAssetsController) loadAssetsController->Retire();
    loadAssetsController = std::make_shared<AssetsLoadController>(type, s_useCache);
}

AssetsLoadController& ResourceManager::Controller() {
    if (!loadAssetsController) throw std::logic_error("ResourceManager: Initialize has not run");
    return *loadAssetsController;
}

std::string ResourceManager::LoadPath(const std::string& name) {
    return ResourcesConfigManager::GetLoadPath(loadType, name);
}

void ResourceManager::GiveBackUnused(AssetsLoadController& controller, const std::shared_ptr<AssetsData>& entry) {
    // Asks the controller and not s_useCache, which can be switched after the controller was made;
    // the count must follow the mode the load really used.
    if (entry && controller.useCache) controller.DestoryAssetsCounter(entry->assetPath);
}

std::shared_ptr<engine::Asset> ResourceManager::Load(const std::string& name) {
    // Fetched before LoadPath, so a load without Initialize raises the logic error before the
    // manifest is touched.
    AssetsLoadController& controller = Controller();
    std::shared_ptr<AssetsData> entry = controller.LoadAssets(LoadPath(name));
    std::shared_ptr<engine::Asset> asset = entry ? entry->MainAsset() : nullptr;
    if (!asset) GiveBackUnused(controller, entry);
    return asset;
}

std::shared_ptr<engine::Asset> ResourceManager::LoadOfType(const std::string& name, const engine::TypeInfo* type) {
    AssetsLoadController& controller = Controller();
    std::shared_ptr<AssetsData> entry = controller.LoadAssets(LoadPath(name), type);
    std::shared_ptr<engine::Asset> asset = entry ? entry->GetAssets(type) : nullptr;
    if (!asset) {
        // A wrong type is reported with the object that was there, which tells a mismatch from an
        // entry that is missing or empty.
        std::shared_ptr<engine::Asset> found = entry ? entry->MainAsset() : nullptr;
        engine::Debug::LogError("Error=> Load Name :" + name + "  Type:" + (type ? type->fullName : "") +
                                "\n Load Object:" + (found ? found->ToString() : ""));
        GiveBackUnused(controller, entry);
    }
    return asset;
}

engine::Coroutine ResourceManager::LoadAsync(const std::string& name, const AssetCallBack& callBack) {
    return LoadAsync(name, nullptr, callBack);
}

engine::Coroutine ResourceManager::LoadAsync(const std::string& name, const engine::TypeInfo* resType,
                                             const AssetCallBack& callBack) {
    AssetsLoadController& controller = Controller();
    return controller.LoadAsync(LoadPath(name), resType, callBack);
}

std::optional<std::string> ResourceManager::LoadText(const std::string& name) {
    std::shared_ptr<engine::TextAsset> text = Load<engine::TextAsset>(name);
    if (!text) return std::nullopt;
    // The reference taken by Load stays held after the text is returned, so the caller still gives
    // the name back.
    return text->text();
}

void ResourceManager::DestoryAssetsCounter(const std::string& name, int times) {
    // The manifest is asked first because LoadPath throws for an unknown name, while giving one
    // back should do nothing.
    if (!loadAssetsController || !ResourcesConfigManager::GetIsExitRes(name)) return;
    const std::string path = LoadPath(name);
    // A count of 0 or below still gives back one reference; 3 gives back three, all on the path
    // resolved once above.
    for (int i = 0; i < std::max(times, 1); ++i) loadAssetsController->DestoryAssetsCounter(path);
}

void ResourceManager::DestoryAssetsCounter(const engine::Asset* obj, int times) {
    // Works only for objects whose own name is also their logical name, letter case aside; a name
    // the manifest lacks is ignored silently.
    if (obj) DestoryAssetsCounter(obj->name(), times);
}

void ResourceManager::Release(const std::string& name) {
    // Resolved before the controller check, so an unknown name throws even when there is no
    // controller.
    const std::string path = LoadPath(name);
    if (loadAssetsController) loadAssetsController->Release(path);
}

void ResourceManager::ReleaseByPath(const std::string& path) {
    if (loadAssetsController) loadAssetsController->Release(path);
}

void ResourceManager::ReleaseAll(bool isForceAB) {
    if (loadAssetsController) loadAssetsController->ReleaseAll(isForceAB);
}

bool ResourceManager::GetResourceIsExist(const std::string& name) { return ResourcesConfigManager::GetIsExitRes(name); }

void ResourceManager::ResetForTests() {
    loadAssetsController.reset();
    loadType = AssetsLoadType::Resources;
    s_useCache = false;
    ResourcesConfigManager::ResetForTests();
    AssetsManifestManager::ResetForTests();
    AssetsUnloadHandler::ResetForTests();
}
