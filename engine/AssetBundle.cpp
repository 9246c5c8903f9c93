/*
 * Turns bundle bytes into an open bundle and creates its assets on demand. File and memory loads
 * meet in Open, which decodes the index, refuses a stored name that is already open and adds the
 * bundle to the store. Loads select index entries by name or type and pass them to LoadEntry,
 * which reuses a live asset or builds one from its byte range. The asynchronous forms post these
 * same calls to the engine and fill a request object. After Unload, loads log an error and return
 * nothing.
 */
#include "engine/AssetBundle.h"

#include <algorithm>
#include <filesystem>

#include "engine/AssetStore.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/PackagePath.h"

namespace engine {

static const TypeInfo& s_bundleReg = TypeRegistry::Register<AssetBundle, Asset>("AssetBundle", "engine::AssetBundle");

namespace {

void logCannotLoad(const std::string& source, const std::string& why) {
    Debug::LogError("AssetBundle: cannot load " + source + ": " + why);
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(std::string bytes, const std::string& source) {
    BundleFileIndex index;
    try {
        // Decoding reports a bad format by exception; here it becomes a log entry and a null
        // result, so callers only need to test for null.
        index = AssetBundleFile::Decode(bytes);
    } catch (const BundleFormatError& e) {
        logCannotLoad(source, e.what());
        return nullptr;
    }
    auto& store = AssetStore::Get();
    // The stored name is compared, not the path, so two different files carrying the same name
    // cannot be open together. Unload removes a bundle from this list, which frees its name.
    for (const auto& open : store.openBundles)
        if (open->m_bundleName == index.name) {
            logCannotLoad(source, "another bundle named \"" + index.name + "\" is already loaded");
            return nullptr;
        }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    b->m_bundleName = index.name;
    b->SetName(index.name);
    b->m_hash = index.hash;
    b->m_bytes = std::move(bytes);
    // Sized before the entries are moved out on the next line, because a moved-from vector's size
    // cannot be relied on. Slot i belongs to entry i.
    b->m_slots.resize(index.entries.size());
    b->m_entries = std::move(index.entries);
    store.openBundles.push_back(b);
    return b;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    const std::string file = ResolvePackagePath(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        logCannotLoad(path, "the file cannot be opened");
        return nullptr;
    }
    // Checked before reading, so an oversized file is never pulled into memory. A file of exactly
    // the cap passes.
    if (size > AssetBundleFile::kMaxFileBytes) {
        logCannotLoad(path, "the file is over the cap of " + std::to_string(AssetBundleFile::kMaxFileBytes) + " bytes");
        return nullptr;
    }
    auto bytes = ReadWholeFile(file);
    if (!bytes) {
        logCannotLoad(path, "the file cannot be read");
        return nullptr;
    }
    return Open(std::move(*bytes), path);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
    return Open(std::move(bytes), "a bundle in memory");
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // The task holds the request and its own copy of the path, so the caller may drop both. A
    // failed open still sets done and leaves the bundle null, so done does not mean success.
    Engine::Post([request, path] {
        request->m_done = true;
        request->m_bundle = LoadFromFile(path);
    });
    return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // Without mutable the captured bytes would be const, and the move below would copy them.
    Engine::Post([request, bytes = std::move(bytes)]() mutable {
        request->m_done = true;
        request->m_bundle = LoadFromMemory(std::move(bytes));
    });
    return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    return AssetStore::Get().openBundles;
}

// Several entries may share a name, for instance with different types; entries a, b, a give a, b.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& e : m_entries)
        if (std::find(out.begin(), out.end(), e.name) == out.end()) out.push_back(e.name);
    return out;
}

bool AssetBundle::Contains(std::string_view assetName) const {
    for (const auto& e : m_entries)
        if (e.name == assetName) return true;
    return false;
}

// Without a type even an entry of an unregistered type matches; with one, such an entry never
// does.
bool AssetBundle::Matches(const BundleFileEntry& e, const TypeInfo* type) const {
    if (!type) return true;
    const TypeInfo* stored = TypeRegistry::Find(e.type);
    return stored && TypeRegistry::IsDerived(stored, type);
}

std::shared_ptr<Asset> AssetBundle::LoadEntry(size_t i) {
    // Slots are weak, so the bundle does not keep its assets alive. An asset that was destroyed
    // but is still held somewhere is not reused; a new one is created.
    if (auto a = m_slots[i].lock(); a && !a->IsDestroyed()) return a;
    const BundleFileEntry& e = m_entries[i];
    try {
        // substr hands over a copy of the entry's bytes, so creation does not use up the bundle's
        // own buffer.
        auto a = CreateAsset(e.type, e.name, m_bytes.substr(e.offset, e.size));
        AssetStore::Get().Add(a);
        // Set only after creation succeeds, so a failed entry is tried again on the next load.
        m_slots[i] = a;
        return a;
    } catch (const std::exception& ex) {
        Debug::LogError("AssetBundle " + m_bundleName + ": cannot load " + e.name + ": " + ex.what());
        return nullptr;
    }
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view assetName, const TypeInfo* type) {
    if (IsDestroyed()) {
        Debug::LogError("AssetBundle " + m_bundleName + " is unloaded; cannot load " + std::string(assetName));
        return nullptr;
    }
    // The first match decides: if its data cannot be read the result is null, and later entries of
    // that name are not tried.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == assetName && Matches(m_entries[i], type)) return LoadEntry(i);
    return nullptr;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(const TypeInfo* type) {
    std::vector<std::shared_ptr<Asset>> out;
    if (IsDestroyed()) {
        Debug::LogError("AssetBundle " + m_bundleName + " is unloaded; cannot load its assets");
        return out;
    }
    // Entries that fail to load are logged and left out, so the result can be shorter than the
    // number of matches.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Matches(m_entries[i], type))
            if (auto a = LoadEntry(i)) out.push_back(std::move(a));
    return out;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view assetName, const TypeInfo* type) {
    auto request = std::make_shared<AssetBundleRequest>();
    // Keeps the bundle object alive until the task runs, but does not stop an Unload before then;
    // in that case the request completes with no assets. The name is copied below because a
    // string_view may not outlive the call.
    auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    Engine::Post([request, self, n = std::string(assetName), type] {
        request->m_done = true;
        if (auto a = self->LoadAsset(n, type)) request->m_assets.push_back(std::move(a));
    });
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const TypeInfo* type) {
    auto request = std::make_shared<AssetBundleRequest>();
    auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    Engine::Post([request, self, type] {
        request->m_done = true;
        request->m_assets = self->LoadAllAssets(type);
    });
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (IsDestroyed()) return;
    // Removing the bundle from the store may drop its last other owner, so this reference keeps
    // the members valid to the end.
    auto keep = shared_from_this();
    // Marked first, so a nested Unload or Internal_Destroy returns at once and loads are refused
    // from here on.
    MarkDestroyed();
    // With false the assets stay in the store and only the slots are forgotten, so reopening the
    // bundle and loading the same name creates a second object.
    if (unloadAllLoadedObjects)
        for (const auto& w : m_slots)
            if (auto a = w.lock()) a->Internal_Destroy();
    m_slots.clear();
    m_entries.clear();
    // Swapping with an empty string gives the buffer back now; clear() would usually keep its
    // capacity.
    std::string().swap(m_bytes);
    AssetStore::Get().RemoveBundle(this);
}

}  // namespace engine
