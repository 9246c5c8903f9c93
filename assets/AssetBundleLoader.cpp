/*
 * Turns a bundle file into an AssetsData entry, either at once or as a routine spread over frames.
 * Both ways open the bundle, take its objects and hand the two to MakeEntry; a bundle that does
 * not open is logged and yields null. Dependency questions go to AssetsManifestManager, and
 * loading the dependencies is left to the caller.
 */
#include "assets/AssetBundleLoader.h"

#include "assets/AssetsManifestManager.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty text matches at every position and the
// loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::shared_ptr<AssetsData> MakeEntry(const std::string& path, std::shared_ptr<engine::AssetBundle> bundle,
                                      AssetsData::AssetList objects) {
    auto entry = std::make_shared<AssetsData>(path);
    entry->Assets(std::move(objects));
    entry->AssetBundle(std::move(bundle));
    return entry;
}

}  // namespace

std::shared_ptr<engine::AssetBundle> AssetBundleLoader::LoadAssetBundle(const std::string& path) {
    std::string file = path;
    if (engine::Application::platform == engine::RuntimePlatform::Android) {
        ReplaceAll(file, "jar:file://", "");
        ReplaceAll(file, "apk!/assets", "apk!assets");
    }
    auto bundle = engine::AssetBundle::LoadFromFile(file);
    if (!bundle) engine::Debug::LogError("Load Sources failed! path: " + file);
    return bundle;
}

std::shared_ptr<AssetsData> AssetBundleLoader::LoadAssets(const std::string& path) {
    auto bundle = LoadAssetBundle(path);
    if (!bundle) return nullptr;
    // Taken in a statement of its own: inside the call below, the bundle could be moved away
    // before it is read, as argument order is not fixed.
    AssetsData::AssetList objects = bundle->LoadAllAssets();
    return MakeEntry(path, std::move(bundle), std::move(objects));
}

std::shared_ptr<AssetsData> AssetBundleLoader::LoadAssets(const std::string& path, const engine::TypeInfo*) {
    return LoadAssets(path);
}

// The path is a value parameter because the routine's frame outlives the call that started it. On
// success and on failure the callback runs once, with null meaning failure.
engine::Routine AssetBundleLoader::LoadAssetsIEnumerator(std::string path, const engine::TypeInfo* resType,
                                                         LoadCallBack callBack) {
    auto open = engine::AssetBundle::LoadFromFileAsync(path);
    co_await open;
    std::shared_ptr<engine::AssetBundle> bundle = open->assetBundle();
    if (!bundle) {
        engine::Debug::LogError("Load Sources failed! path: " + path);
        callBack.Invoke(nullptr);
        co_return;
    }
    auto objects = bundle->LoadAllAssetsAsync(resType);
    co_await objects;
    callBack.Invoke(MakeEntry(path, bundle, objects->allAssets()));
    co_await engine::NextFrame{};
}

std::vector<std::string> AssetBundleLoader::GetAllDependenciesName(const std::string& name) {
    return AssetsManifestManager::GetAllDependenciesPaths(name);
}

bool AssetBundleLoader::IsHaveDependencies(const std::string& name) {
    return AssetsManifestManager::IsHaveDependencies(name);
}
