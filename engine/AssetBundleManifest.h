#pragma once
// The bundle manifest: every bundle's name, direct dependencies and 128-bit
// content hash. The bundle builder stores it as the one asset, named
// c_AssetName, of the manifest bundle (by default "StreamingAssets") beside
// the bundles. Main thread only.
//
// Payload: {"bundles": [{"name", "hash" (32 hex digits), "dependencies": [...]}]}
// in build order. Names are unique, every dependency names a bundle of the
// manifest, and dependencies form no cycle; a payload that breaks any of this
// is refused.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Hash128.h"

namespace engine {

class AssetBundleManifest : public Asset {
public:
    static constexpr const char* c_AssetName = "AssetBundleManifest";

    struct Entry {
        std::string name;
        Hash128 hash;
        std::vector<std::string> dependencies;  // direct, in stored order
    };

    // Every bundle name, in stored order (the manifest bundle is not one).
    std::vector<std::string> GetAllAssetBundles() const;
    // Direct dependencies in stored order; empty for an unknown name.
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
    // Every bundle the bundle needs, each once: its direct dependencies
    // first, then theirs, breadth first; empty for an unknown name.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;
    // The content hash; the invalid all-zero hash for an unknown name.
    Hash128 GetAssetBundleHash(std::string_view bundleName) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    // Replaces the entries after the checks above; throws std::runtime_error.
    void SetEntries(std::vector<Entry> entries);
    // The stored form (the payload).
    std::string ToPayload() const;
    void Internal_Read(std::string payload) override;

protected:
    int64_t DataSize() const override;
    void ReleaseData() override { m_entries.clear(); }

private:
    const Entry* Find(std::string_view name) const;
    std::vector<Entry> m_entries;
};

}  // namespace engine
