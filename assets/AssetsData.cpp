/*
 * Measures what an entry holds whenever its objects or bundle are replaced, and finds an object by
 * its exact class.
 */
#include "assets/AssetsData.h"

#include <typeindex>

#include "app/PathUtils.h"

// assetName is declared before assetPath and so is initialised first, while `path` still has its
// text; swapping the declarations would read a moved-from string.
AssetsData::AssetsData(std::string path)
    : assetName(PathUtils::RemoveExtension(PathUtils::GetFileName(path))), assetPath(std::move(path)) {}

void AssetsData::Assets(AssetList value) {
    assets = std::move(value);
    objectsSize = 0;
    for (const auto& a : assets)
        if (a) objectsSize += a->GetRuntimeMemorySize();
}

void AssetsData::AssetBundle(std::shared_ptr<engine::AssetBundle> value) {
    assetBundle = std::move(value);
    bundleSize = assetBundle ? assetBundle->GetRuntimeMemorySize() : 0;
}

std::shared_ptr<engine::Asset> AssetsData::GetAssets(const engine::TypeInfo* type) const {
    if (!type) return nullptr;
    for (const auto& a : assets) {
        if (!a) continue;
        // typeid on a reference to a polymorphic object gives its run-time class.
        const engine::Asset& asset = *a;
        if (std::type_index(typeid(asset)) == type->type) return a;
    }
    return nullptr;
}
