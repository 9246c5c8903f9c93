/*
 * Finds assets by path and remembers them in the shared AssetStore. The typed and asynchronous
 * loads all end in LoadMatching, which answers from the weak pointers kept under the full path and
 * turns to the disk when there are none, or when some have died and no live one matches. Slots
 * follow the order in which the files were read, so an index means the same asset on a second read
 * as long as the files are unchanged.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetSource.h"
#include "engine/AssetStore.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

AssetMatch matchType(const TypeInfo* type) {
    return [type](const Asset& a) { return a.IsA(type); };
}

// The stored assets of every file of the path, in file-name order. Bad files
// are logged and skipped.
std::vector<AssetSource> readPath(const fs::path& full) {
    std::vector<AssetSource> out;
    std::error_code ec;
    const fs::path dir = full.parent_path();
    const std::string stem = full.filename().string();
    std::vector<std::string> files;
    // The error_code forms make a missing folder end the loop at once, giving an empty list rather
    // than an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const fs::path& p = it->path();
        // Only the last extension is cut off: for "ui/LoginWindow", "LoginWindow.template" fits
        // but "LoginWindow.old.template" has the stem "LoginWindow.old" and does not.
        if (p.stem().string() != stem || ResourceFileKindOf(p.filename().string()) == ResourceFileKind::None) continue;
        files.push_back(p.string());
    }
    // Directory order is unspecified; sorting fixes which asset comes first and keeps slot indexes
    // steady between reads.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            auto sources = ReadAssetSources(f);
            for (auto& s : sources) out.push_back(std::move(s));
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Resources: ") + e.what());
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<Asset> Resources::Load(std::string_view path, const TypeInfo* type) {
    return LoadMatching(path, matchType(type));
}

std::shared_ptr<Asset> Resources::LoadMatching(std::string_view path, const AssetMatch& match) {
    if (path.empty()) return nullptr;
    // Must come before the join below, because joining an absolute path with `/` would replace the
    // resources folder.
    if (!IsSafeRelativePath(path)) {
        Debug::LogError("Resources: refused the path \"" + std::string(path) +
                        "\" (only plain relative paths below the built-in resources)");
        return nullptr;
    }
    const fs::path full = fs::path(Application::builtinResourcesPath) / std::string(path);
    const std::string key = full.string();
    auto& store = AssetStore::Get();

    // Loaded before: answer from the live assets; read the files again only
    // when some of them were unloaded since.
    auto found = store.resourceSlots.find(key);
    if (found != store.resourceSlots.end()) {
        bool complete = !found->second.empty();
        for (const auto& w : found->second) {
            auto a = w.lock();
            if (!a || a->IsDestroyed()) {
                complete = false;
                continue;
            }
            if (match(*a)) return a;
        }
        // With every slot alive, a miss is final and needs no disk access. One dead slot could
        // have held the match, so then the files are read again.
        if (complete) return nullptr;
    }

    std::vector<AssetSource> sources = readPath(full);
    std::vector<std::weak_ptr<Asset>> slots(sources.size());
    std::vector<std::weak_ptr<Asset>> old;
    if (found != store.resourceSlots.end()) old = found->second;
    for (size_t i = 0; i < sources.size(); ++i) {
        // Live assets keep their slot, so existing holders and new callers share one object. With
        // three sources and only slot 1 dead, just sources[1] is created.
        if (i < old.size()) {
            auto a = old[i].lock();
            if (a && !a->IsDestroyed()) {
                slots[i] = a;
                continue;
            }
        }
        try {
            auto a = CreateAsset(sources[i].type, sources[i].name, std::move(sources[i].payload));
            store.Add(a);
            slots[i] = a;
        } catch (const std::exception& e) {
            Debug::LogError("Resources: " + std::string(path) + ": " + e.what());
        }
    }
    // A path without assets is not remembered, so the next load looks on disk again and finds
    // files added since.
    if (slots.empty()) {
        if (found != store.resourceSlots.end()) store.resourceSlots.erase(found);
        return nullptr;
    }
    // Stored before matching: even when the type does not fit, the assets stay known for later
    // loads.
    store.resourceSlots[key] = slots;
    for (const auto& w : slots)
        if (auto a = w.lock(); a && match(*a)) return a;
    return nullptr;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, const TypeInfo* type) {
    return LoadAsyncMatching(path, matchType(type));
}

std::shared_ptr<ResourceRequest> Resources::LoadAsyncMatching(std::string_view path, AssetMatch match) {
    auto request = std::make_shared<ResourceRequest>();
    // The path is copied into a string because the caller's view may be gone when the posted work
    // runs.
    Engine::Post([request, p = std::string(path), match = std::move(match)] {
        // Set ahead of the load, so that a throwing match still leaves the request done, with a
        // null asset.
        request->m_done = true;
        request->m_asset = LoadMatching(p, match);
    });
    return request;
}

void Resources::UnloadAsset(Asset* asset) {
    if (!asset || asset->IsDestroyed()) return;
    if (dynamic_cast<Template*>(asset) || dynamic_cast<AssetBundle*>(asset)) {
        Debug::LogError("UnloadAsset may only be used on individual assets, not on templates or bundles: " +
                        asset->ToString());
        return;
    }
    asset->Internal_Destroy();
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    auto& store = AssetStore::Get();
    std::vector<std::shared_ptr<Asset>> unused;
    // A count of 1 is the store's own reference; the weak slots do not count. Counts are taken
    // before anything is destroyed, so an asset held only by another unused one survives this
    // call.
    for (const auto& a : store.loaded)
        if (a.use_count() == 1) unused.push_back(a);
    for (const auto& a : unused) a->Internal_Destroy();
    auto done = std::make_shared<ManualAsyncOperation>();
    done->Complete();
    return done;
}

std::vector<std::shared_ptr<Asset>> Resources::Internal_LoadedAssets() { return AssetStore::Get().loaded; }

void Resources::Internal_Reset() {
    auto& store = AssetStore::Get();
    // Loops over copies here and below, so the store's lists may change while bundles unload and
    // assets are destroyed. Templates go too, as this bypasses UnloadAsset and its refusal.
    auto bundles = store.openBundles;
    for (const auto& b : bundles) b->Unload(true);
    auto loaded = store.loaded;
    for (const auto& a : loaded) a->Internal_Destroy();
    store.loaded.clear();
    store.resourceSlots.clear();
    store.openBundles.clear();
}

}  // namespace engine
