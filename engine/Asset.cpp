/*
 * Implements the store's list handling and the shared life cycle of assets. Type questions use the
 * object's dynamic type looked up in the registry, so derived classes need no override for them.
 * Destruction marks the asset, releases its data and then removes it from the store, while outside
 * holders may keep the dead object.
 */
#include "engine/Asset.h"

#include <algorithm>
#include <stdexcept>
#include <typeindex>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace engine {

AssetStore& AssetStore::Get() {
    static AssetStore s;
    return s;
}

void AssetStore::Add(std::shared_ptr<Asset> asset) { loaded.push_back(std::move(asset)); }

void AssetStore::Remove(const Asset* asset) {
    std::erase_if(loaded, [asset](const std::shared_ptr<Asset>& a) { return a.get() == asset; });
}

// Drops the store's reference only; the bundle object lives on while someone else holds it.
void AssetStore::RemoveBundle(const AssetBundle* bundle) {
    std::erase_if(openBundles, [bundle](const std::shared_ptr<AssetBundle>& b) { return b.get() == bundle; });
}

Asset::Asset() : m_instanceId(NextInstanceId()) {}
Asset::~Asset() = default;

std::string Asset::TypeName() const {
    if (const TypeInfo* t = TypeRegistry::Find(std::type_index(typeid(*this)))) return t->name;
    return typeid(*this).name();
}

std::string Asset::ToString() const { return m_name + " (" + TypeName() + ")"; }

int64_t Asset::GetRuntimeMemorySize() const {
    // A 5-byte name with no data gives 69.
    if (m_destroyed) return 0;
    // A fixed estimate for the object itself, then its name and data.
    return 64 + static_cast<int64_t>(m_name.size()) + DataSize();
}

bool Asset::IsA(const TypeInfo* type) const {
    if (!type) return true;
    const TypeInfo* mine = TypeRegistry::Find(std::type_index(typeid(*this)));
    // An unregistered class has no known bases, so it matches only its own exact type.
    if (!mine) return type->type == std::type_index(typeid(*this));
    return TypeRegistry::IsDerived(mine, type);
}

void Asset::DestroyImmediate(Asset* asset, bool allowDestroyingAssets) {
    if (!asset || asset->m_destroyed) return;
    if (!allowDestroyingAssets) {
        Debug::LogError("Destroying assets is not permitted to avoid data loss: " + asset->ToString() +
                        " (pass allowDestroyingAssets to destroy it)");
        return;
    }
    asset->Internal_Destroy();
}

void Asset::Internal_Read(std::string payload) {
    // The comparison is literal, so even "{ }" with a space throws. A class with stored values has
    // to override this.
    if (!payload.empty() && payload != "{}")
        throw std::runtime_error("holds no values");
}

void Asset::Internal_Destroy() {
    if (m_destroyed) return;
    // The store may hold the last owning reference, so without this one Remove could delete the
    // object while its own method is still running.
    auto keep = weak_from_this().lock();  // may be null for an asset not owned by a shared_ptr
    m_destroyed = true;
    ReleaseData();
    AssetStore::Get().Remove(this);
}

}  // namespace engine
