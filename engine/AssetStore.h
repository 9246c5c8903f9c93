#pragma once
// Internal bookkeeping of loaded assets and open bundles, shared by
// Resources, AssetBundle and Asset. Not for use outside engine/.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Asset;
class AssetBundle;

struct AssetStore {
    // Every live loaded asset, in load order; the store's own strong reference.
    std::vector<std::shared_ptr<Asset>> loaded;
    // Built-in resources by resolved path (folder + path): the assets of the
    // path's files in order; an expired slot was unloaded.
    std::map<std::string, std::vector<std::weak_ptr<Asset>>> resourceSlots;
    // Open bundles, in open order.
    std::vector<std::shared_ptr<AssetBundle>> openBundles;

    static AssetStore& Get();
    void Add(std::shared_ptr<Asset> asset);
    void Remove(const Asset* asset);
    void RemoveBundle(const AssetBundle* bundle);
};

}  // namespace engine
