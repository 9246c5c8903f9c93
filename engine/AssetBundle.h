#pragma once
// Asset bundles: bundle files (AssetBundleFile.h) opened from a file or from
// memory, their assets loaded by name, and closing them.
//
// An open bundle holds its file's bytes. Assets loaded from it go to the
// asset store like built-in resources (a second load of an asset gives the
// same object while it is loaded). Only one bundle of a given stored name may
// be open at a time. Unload(false) closes the bundle and keeps the loaded
// assets; Unload(true) also destroys them. Asynchronous opens and loads are
// run by the frame loop and complete in a later frame. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/AssetBundleFile.h"
#include "engine/Routine.h"
#include "engine/TypeRegistry.h"

namespace engine {

class AssetBundle;

class AssetBundleCreateRequest : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    // Null until done, and when the bundle could not be opened.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return m_bundle; }

private:
    friend class AssetBundle;
    bool m_done = false;
    std::shared_ptr<AssetBundle> m_bundle;
};

class AssetBundleRequest : public AsyncOperation {
public:
    bool isDone() const override { return m_done; }
    // The first loaded asset; null until done and when nothing was loaded.
    std::shared_ptr<Asset> asset() const { return m_assets.empty() ? nullptr : m_assets.front(); }
    const std::vector<std::shared_ptr<Asset>>& allAssets() const { return m_assets; }

private:
    friend class AssetBundle;
    bool m_done = false;
    std::vector<std::shared_ptr<Asset>> m_assets;
};

class AssetBundle : public Asset {
public:
    // Opens a bundle file (a package path is resolved first, PackagePath.h).
    // Null, with an error naming the file and the reason, when the file cannot
    // be read, is not a sound bundle, or a bundle of its name is open.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::string bytes);
    // The open bundles, in open order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

    // The name stored in the file; name() starts as it and may be changed.
    const std::string& bundleName() const { return m_bundleName; }
    const Hash128& contentHash() const { return m_hash; }

    // The names of the bundle's assets, each once, in stored order; empty once closed.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view assetName) const;

    // The first asset of that name (exact letter case) that is (or derives
    // from) the type; null when there is none, with an error when the bundle
    // is closed or the stored asset cannot be read.
    std::shared_ptr<Asset> LoadAsset(std::string_view assetName, const TypeInfo* type = nullptr);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(assetName, TypeRegistry::Of<T>()));
    }
    // Every asset of the type (all with none), in stored order.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(const TypeInfo* type = nullptr);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName, const TypeInfo* type = nullptr);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const TypeInfo* type = nullptr);

    // Closes the bundle and frees its bytes; with unloadAllLoadedObjects the
    // assets loaded from it are destroyed too. Closing twice does nothing.
    void Unload(bool unloadAllLoadedObjects);

    // Closing with its objects.
    void Internal_Destroy() override { Unload(true); }

protected:
    int64_t DataSize() const override { return static_cast<int64_t>(m_bytes.size()); }

private:
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> Open(std::string bytes, const std::string& source);
    bool Matches(const BundleFileEntry& e, const TypeInfo* type) const;
    std::shared_ptr<Asset> LoadEntry(size_t index);

    std::string m_bundleName;
    Hash128 m_hash;
    std::string m_bytes;
    std::vector<BundleFileEntry> m_entries;
    std::vector<std::weak_ptr<Asset>> m_slots;  // per entry
};

}  // namespace engine
