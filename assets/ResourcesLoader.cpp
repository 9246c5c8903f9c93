/*
 * Turns a built-in resource path into a cache entry. Each load strips the extension, asks the
 * engine for the object and passes the result to MakeEntry, which logs a miss and answers null.
 */
#include "assets/ResourcesLoader.h"

#include "app/PathUtils.h"
#include "engine/Log.h"
#include "engine/Resources.h"

std::shared_ptr<AssetsData> ResourcesLoader::MakeEntry(const std::string& path, std::shared_ptr<engine::Asset> found) {
    if (!found) {
        engine::Debug::LogError("加载失败,Path:" + path);
        return nullptr;
    }
    auto entry = std::make_shared<AssetsData>(path);
    // The entry was given the path as the caller wrote it, extension included, not the stripped
    // one used for loading.
    entry->Assets({std::move(found)});
    return entry;
}

std::shared_ptr<AssetsData> ResourcesLoader::LoadAssets(const std::string& path) {
    return MakeEntry(path, engine::Resources::Load(PathUtils::RemoveExtension(path)));
}

std::shared_ptr<AssetsData> ResourcesLoader::LoadAssets(const std::string& path, const engine::TypeInfo* type) {
    return MakeEntry(path, engine::Resources::Load(PathUtils::RemoveExtension(path), type));
}

engine::Routine ResourcesLoader::LoadAssetsIEnumerator(std::string path, const engine::TypeInfo* resType,
                                                       LoadCallBack callBack) {
    auto request = engine::Resources::LoadAsync(PathUtils::RemoveExtension(path), resType);
    co_await request;
    std::shared_ptr<AssetsData> entry = MakeEntry(path, request->asset());
    // Runs after a failed load too, with a null entry.
    callBack.Invoke(entry);
    co_await engine::EndOfFrame{};
}
