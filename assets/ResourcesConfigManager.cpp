/*
 * Maps logical names to load paths through a manifest table that is read on first use. The text
 * comes from a bundle or a built-in resource, depending on the load type; it is parsed, rows that
 * lookups could not use are dropped, and only then does the table replace the current one. Lookups
 * lower-case the name first. In bundle mode the row's path is then placed in the streaming
 * location or the persistent folder, as the hot-update record decides.
 */
#include "assets/ResourcesConfigManager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "assets/HotUpdateRecordName.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "engine/AssetBundle.h"
#include "engine/AssetSource.h"
#include "engine/AssetTypes.h"
#include "engine/Log.h"

std::string ResourcesConfigManager::ToManifestKey(std::string name) {
    // Changes ASCII letters only, whatever the locale; "UI_Main" becomes "ui_main" and bytes of
    // other scripts stay as they are.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

void ResourcesConfigManager::Initialize() {
    s_isInit = true;
    LoadResourceConfig();
}

// The table itself stays; the next lookup sees the cleared flag and reloads it.
void ResourcesConfigManager::ClearConfig() { s_isInit = false; }

std::string ResourcesConfigManager::ReadManifestText() {
    if (ResourceManager::LoadType() == AssetsLoadType::AssetBundle) {
        // Uses the base form because GetLoadPath would look the name up in the very manifest being
        // loaded and recurse.
        const std::string file = GetLoadPathBase(AssetsLoadType::AssetBundle, ToManifestKey(c_ManifestFileName));
        auto bundle = engine::AssetBundle::LoadFromFile(file);
        if (!bundle) throw std::runtime_error("the manifest bundle " + file + " cannot be opened");
        std::optional<std::string> text;
        if (auto asset = bundle->LoadAsset<engine::TextAsset>(c_ManifestFileName)) text = asset->text();
        // The text is already copied out, and the unload comes before the throw below, so the
        // bundle is also closed when it holds no such asset.
        bundle->Unload(true);
        if (!text) throw std::runtime_error(file + " holds no text asset " + c_ManifestFileName);
        return *text;
    }
    std::string text = ResourceIOTool::ReadStringByResource(std::string(c_ManifestFileName) + ".txt");
    if (text.empty())
        throw std::runtime_error(std::string("the built-in text resource ") + c_ManifestFileName +
                                 ".txt is missing or empty");
    return text;
}

void ResourcesConfigManager::DropBadRows(DataTable& table) {
    if (table.empty()) return;
    // A copy of the ids, since rows are removed while the loops run.
    std::vector<std::string> ids = table.TableIDs;
    if (std::find(table.TableKeys.begin(), table.TableKeys.end(), c_PathKey) == table.TableKeys.end()) {
        engine::Debug::LogError(std::string(c_ManifestFileName) + ": no \"" + c_PathKey + "\" column; its " +
                                std::to_string(ids.size()) + " rows are dropped");
        for (const std::string& id : ids) table.RemoveData(id);
        return;
    }
    for (const std::string& id : ids) {
        const SingleData& row = *table.GetLineFromKey(id);
        auto path = row.find(c_PathKey);
        // The order matters: the last test reads path->second, so a missing Path must be caught
        // first. A key with capitals is dropped because lookups are lower-cased and could never
        // match it.
        const char* why = nullptr;
        if (path == row.end())
            why = "it has no Path";
        else if (ToManifestKey(id) != id)
            why = "its key is not in lower case";
        else if (!engine::IsSafeRelativePath(path->second))
            why = "its Path is not a plain relative path";
        if (!why) continue;
        engine::Debug::LogError(std::string(c_ManifestFileName) + ": row ->" + id + "<- dropped: " + why);
        table.RemoveData(id);
    }
}

void ResourcesConfigManager::LoadResourceConfig() {
    std::shared_ptr<DataTable> table;
    try {
        table = DataTable::Analysis(ReadManifestText());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("ResourcesConfigManager: cannot read ") + c_ManifestFileName + "\n" +
                                 engine::ExceptionFullText(e));
    }
    table->m_tableName = c_ManifestFileName;
    DropBadRows(*table);
    // Assigned last, so a failed read or parse leaves the previous table, or null, in place.
    s_config = std::move(table);
}

bool ResourcesConfigManager::GetIsExitRes(const std::string& resName) {
    // A failed load is logged here, not thrown. While there is no table, every call tries the load
    // again and answers false if it fails.
    if (!s_isInit || !s_config) {
        try {
            Initialize();
        } catch (const std::exception& e) {
            engine::Debug::LogError(engine::ExceptionFullText(e));
        }
    }
    return s_config && s_config->GetLineFromKey(ToManifestKey(resName)) != nullptr;
}

std::string ResourcesConfigManager::GetResourcePath(const std::string& bundleName) {
    if (!s_isInit || !s_config) Initialize();
    const std::string key = ToManifestKey(bundleName);
    const SingleData* row = s_config->GetLineFromKey(key);
    if (!row) throw std::runtime_error("RecourcesConfigManager can't find ->" + key + "<-");
    // at() relies on DropBadRows having removed rows without a Path.
    return row->at(c_PathKey);
}

std::string ResourcesConfigManager::GetLoadPath(AssetsLoadType loadType, const std::string& name) {
    std::string path = GetResourcePath(name);
    if (loadType == AssetsLoadType::AssetBundle) return GetLoadPathBase(loadType, path);
    return path;
}

std::string ResourcesConfigManager::GetLoadPathBase(AssetsLoadType, const std::string& path) {
    // Only the presence of a record for the path counts, not its content. An absent key and a
    // stored "null" both choose the streaming location.
    if (RecordManager::GetStringRecord(c_HotUpdateRecordName, path, "null") == "null")
        return PathTool::GetAbsolutePath(ResLoadLocation::Streaming, path);
    // The path is joined by plain concatenation below, so one that the check refuses yields an
    // empty string instead.
    if (!PathTool::CheckRelativePath(path)) return std::string();
    return PathTool::GetAssetsBundlePersistentPath() + path;
}

void ResourcesConfigManager::ResetForTests() {
    s_config.reset();
    s_isInit = false;
}
