/*
 * Moves one record per asset name between the used and unused collections as entries are loaded
 * and dropped, and releases the entries behind unused records on request. MarkUseAssets brings a
 * record into use, DiscardAssets ranks it among the unused ones, and UnloadOne or UnloadAll hand
 * its path to ResourceManager. The bundle queue runs beside this and shares the same record
 * objects, so a countdown restarted by a new use is the one LateUpdate ticks.
 */
#include "assets/AssetsUnloadHandler.h"

#include <algorithm>

#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Time.h"

void AssetsUnloadHandler::MarkUseAssets(const std::shared_ptr<AssetsData>& assets, bool isHaveDependencies) {
    if (!assets) return;
    const std::string& name = assets->assetName;
    Record record;
    // A record coming back from the unused side is moved, not rebuilt, so its use count carries
    // on. It must leave both the map and the list, or UnloadOne could free an entry that is in use
    // again.
    if (auto unused = noUsedAssetsDic.find(name); unused != noUsedAssetsDic.end()) {
        record = unused->second;
        noUsedAssetsDic.erase(unused);
        std::erase(noUsedAssetsList, record);
        usedAssetsDic[name] = record;
    } else if (auto used = usedAssetsDic.find(name); used != usedAssetsDic.end()) {
        record = used->second;
    } else {
        record = std::make_shared<UnloadAssetInfo>();
        record->assetsName = name;
        record->isHaveDependencies = isHaveDependencies;
        usedAssetsDic[name] = record;
    }
    record->assets = assets;
    ++record->useTimes;

    if (assets->AssetBundle() && !isHaveDependencies) {
        // The countdown restarts even when the record is already queued; the queue check below
        // only prevents a second slot, so the record keeps its place in the order.
        record->unloadBundleTime = c_unloadBundleDelay;
        bool queued = std::any_of(unloadBundleQue.begin(), unloadBundleQue.end(),
                                  [&](const auto& slot) { return slot.first == name; });
        if (!queued) unloadBundleQue.emplace_back(name, record);
    }
}

void AssetsUnloadHandler::MarkUseAssets(const std::string& assetsName) {
    if (!ResourceManager::UseCache()) return;
    auto used = usedAssetsDic.find(assetsName);
    if (used != usedAssetsDic.end()) ++used->second->useTimes;
}

void AssetsUnloadHandler::DiscardAssets(const std::shared_ptr<AssetsData>& assets) {
    if (!assets) return;
    auto used = usedAssetsDic.find(assets->assetName);
    // A name that is not in use is ignored, so discarding the same entry twice cannot add it to
    // the list twice.
    if (used == usedAssetsDic.end()) return;
    Record record = used->second;
    usedAssetsDic.erase(used);
    record->discardTime = engine::Time::realtimeSinceStartup;
    noUsedAssetsDic[record->assetsName] = record;
    noUsedAssetsList.push_back(record);
    // The stable sort keeps records of equal frequency in their present order, with the newly
    // added one behind its equals.
    std::stable_sort(noUsedAssetsList.begin(), noUsedAssetsList.end(),
                     [](const Record& x, const Record& y) { return SortNoUsedAssetsInfo(*x, *y); });
}

bool AssetsUnloadHandler::SortNoUsedAssetsInfo(const UnloadAssetInfo& x, const UnloadAssetInfo& y) {
    return x.GetFrequency() > y.GetFrequency();
}

void AssetsUnloadHandler::RemoveFromQueue(const std::string& name) {
    std::erase_if(unloadBundleQue, [&](const auto& slot) { return slot.first == name; });
}

void AssetsUnloadHandler::UnloadOne() {
    if (noUsedAssetsList.empty()) return;
    Record head = noUsedAssetsList.front();
    noUsedAssetsList.erase(noUsedAssetsList.begin());
    RemoveFromQueue(head->assetsName);
    if (head->assets) ResourceManager::ReleaseByPath(head->assets->assetPath);
}

void AssetsUnloadHandler::UnloadAll() {
    // Freeing may not change the list under the walk.
    std::vector<Record> list = std::move(noUsedAssetsList);
    noUsedAssetsList.clear();
    for (const Record& record : list) {
        RemoveFromQueue(record->assetsName);
        if (record->assets) ResourceManager::ReleaseByPath(record->assets->assetPath);
    }
}

void AssetsUnloadHandler::LateUpdate() {
    // Records ahead of the first expired one lose this frame's time; those behind it lose none.
    // With two records at 0.01 s and a frame of 0.02 s, the first closes now and the second still
    // holds 0.01 s next frame. Each erase is followed by a return, so the invalidated iterator is
    // not used again.
    for (auto it = unloadBundleQue.begin(); it != unloadBundleQue.end(); ++it) {
        if (!it->second) {
            engine::Debug::LogError("Unload res is null .name:" + it->first);
            unloadBundleQue.erase(it);
            return;
        }
        UnloadAssetInfo& record = *it->second;
        record.unloadBundleTime -= engine::Time::deltaTime;
        if (record.unloadBundleTime > 0) continue;
        if (record.assets && record.assets->AssetBundle()) {
            record.assets->AssetBundle()->Unload(false);
            // Clearing the bundle keeps a later MarkUseAssets from queueing this entry again for a
            // file that is already closed.
            record.assets->AssetBundle(nullptr);
        }
        unloadBundleQue.erase(it);
        return;  // one bundle per frame; the rest of the walk waits
    }
}

void AssetsUnloadHandler::ResetForTests() {
    usedAssetsDic.clear();
    noUsedAssetsDic.clear();
    noUsedAssetsList.clear();
    unloadBundleQue.clear();
}
