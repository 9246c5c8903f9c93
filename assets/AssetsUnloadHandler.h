#pragma once
// Usage bookkeeping of cached entries, keyed by the entry's assetName (file
// name without folder and extension, so two load paths that differ only in
// folder or extension share a record):
// - entries in use, and entries that dropped to zero references (the unused
//   list, most unused per use first), which UnloadOne / UnloadAll free
//   through ResourceManager::ReleaseByPath;
// - a 5-second countdown, restarted by every use, after which the bundle
//   file of a top-level bundle (one no other bundle depends on) is closed
//   while its loaded objects stay alive. The memory monitor calls LateUpdate
//   every late frame; at most one bundle is closed per frame.
// Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/AssetsData.h"
#include "assets/UnloadAssetInfo.h"

class AssetsUnloadHandler {
public:
    using Record = std::shared_ptr<UnloadAssetInfo>;

    static constexpr float c_unloadBundleDelay = 5.0f;

    // Counts one use of the entry (every counted load).
    static void MarkUseAssets(const std::shared_ptr<AssetsData>& assets, bool isHaveDependencies);
    // Counts one more use of an entry in use (a pooled object handed out again);
    // only while caching is on.
    static void MarkUseAssets(const std::string& assetsName);
    // The entry dropped to zero references: its record moves to the unused list.
    static void DiscardAssets(const std::shared_ptr<AssetsData>& assets);
    // Frees the head of the unused list (when its entry holds no reference).
    static void UnloadOne();
    // Frees every entry of the unused list and empties it.
    static void UnloadAll();
    // The bundle countdown: advances by the frame's scaled delta time.
    static void LateUpdate();
    // x before y: the larger frequency first.
    static bool SortNoUsedAssetsInfo(const UnloadAssetInfo& x, const UnloadAssetInfo& y);

    // Forgets every record (tests).
    static void ResetForTests();

    static inline std::unordered_map<std::string, Record> usedAssetsDic;
    static inline std::unordered_map<std::string, Record> noUsedAssetsDic;
    // The unused records in unload order; its head is the next to free.
    static inline std::vector<Record> noUsedAssetsList;
    // Records whose bundle file waits for its countdown, in the order they joined.
    static inline std::vector<std::pair<std::string, Record>> unloadBundleQue;

private:
    static void RemoveFromQueue(const std::string& name);
};
