#pragma once
// One loaded entry of the asset load controller: the objects loaded from one
// load path (a built-in resource path or a bundle file), the open bundle they
// came from, and the references handed out. Main thread only.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Asset.h"
#include "engine/AssetBundle.h"
#include "engine/TypeRegistry.h"

// The registered type of an asset class; throws for a class that is not registered.
template <class T>
const engine::TypeInfo* AssetTypeOf() {
    // Types register before main, so the first answer is final.
    static const engine::TypeInfo* const type = engine::TypeRegistry::Of<T>();
    if (!type) throw std::logic_error(std::string("asset class not registered: ") + typeid(T).name());
    return type;
}

class AssetsData {
public:
    using AssetList = std::vector<std::shared_ptr<engine::Asset>>;

    // References handed out and not yet given back; never below 0.
    int32_t refCount = 0;
    // The file name of assetPath without folder and extension; the unload
    // bookkeeping keys entries by it.
    std::string assetName;
    // The load path the entry was loaded from.
    std::string assetPath;
    // Bytes, -1 until measured; set by the two setters below.
    int64_t objectsSize = -1;
    int64_t bundleSize = -1;

    explicit AssetsData(std::string path);

    // Every object of the entry in load order; the first is the main asset.
    const AssetList& Assets() const { return assets; }
    // Stores the objects and measures them (0 for none).
    void Assets(AssetList value);
    // The open bundle the objects came from; null for built-in resources and
    // once the bundle is closed.
    const std::shared_ptr<engine::AssetBundle>& AssetBundle() const { return assetBundle; }
    void AssetBundle(std::shared_ptr<engine::AssetBundle> value);

    // The first object whose class is exactly `type` (a subclass does not
    // match); null for none.
    std::shared_ptr<engine::Asset> GetAssets(const engine::TypeInfo* type) const;
    template <class T>
    std::shared_ptr<T> GetAssets() const {
        return std::static_pointer_cast<T>(GetAssets(AssetTypeOf<T>()));
    }
    // The first object, or null.
    std::shared_ptr<engine::Asset> MainAsset() const { return assets.empty() ? nullptr : assets.front(); }

    int64_t GetObjectsMemorySize() const { return objectsSize; }
    int64_t GetBundleMemorySize() const { return bundleSize; }
    int64_t GetTotalMemorySize() const { return objectsSize + bundleSize; }

private:
    AssetList assets;
    std::shared_ptr<engine::AssetBundle> assetBundle;
};
