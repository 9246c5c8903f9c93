/*
 * Walks the resources folder and turns its files into the manifest table. ResourceFiles gives a
 * sorted list of relative paths; Generate derives a row key from each, checks it against the keys
 * already taken and serialises the rows; Write stores the text at ManifestPath. A name that cannot
 * be listed throws, so no partial manifest comes out.
 */
#include "assets/ResourcesManifestGenerator.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "app/DataTable.h"
#include "app/PathUtils.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/AssetSource.h"
#include "engine/BundleBuilder.h"
#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

// The folder's own description, not a resource.
const char* const c_folderReadme = "README.md";

// The files of a resource kind below `root`, as "/"-separated relative paths in name order.
std::vector<std::string> ResourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw std::runtime_error("not a folder: " + root.string());
    // A failed step sets ec and ends the loop; the check below then throws, so a half-read folder
    // is not taken for a complete one.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        // A folder with a bundle build description holds bundle sources, not built-in resources.
        if (it->is_directory(fec)) {
            // Must be called while the iterator still stands on the folder, since it only cancels
            // the descent of the next increment.
            if (fs::exists(it->path() / engine::BundleBuilder::c_DescriptionFile, fec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(fec)) continue;
        if (engine::ResourceFileKindOf(it->path().filename().string()) == engine::ResourceFileKind::None) continue;
        files.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (ec) throw std::runtime_error("cannot list " + root.string() + ": " + ec.message());
    // Directory order is unspecified. Sorting makes the text repeatable and decides which of
    // several same-stem files is listed.
    std::sort(files.begin(), files.end());
    return files;
}

bool IsRowTitle(const std::string& key) {
    return key == DataTable::c_noteTableTitle || key == DataTable::c_defaultValueTableTitle ||
           key == DataTable::c_fieldTypeTableTitle;
}

}  // namespace

std::string ResourcesManifestGenerator::ManifestPath(const std::string& resourcesFolder) {
    return resourcesFolder + "/" + ResourcesConfigManager::c_ManifestFileName + ".txt";
}

std::string ResourcesManifestGenerator::Generate(const std::string& resourcesFolder) {
    DataTable table;
    table.TableKeys = {"key", ResourcesConfigManager::c_PathKey};
    std::map<std::string, std::string> listed;  // row key -> path
    const std::string manifestStem = ResourcesConfigManager::c_ManifestFileName;

    for (const std::string& file : ResourceFiles(resourcesFolder)) {
        const std::string stem = PathUtils::RemoveExtension(file);
        if (stem == manifestStem || file == c_folderReadme) continue;
        if (!engine::IsSafeRelativePath(file) || file.find_first_of("\t\r\n\"") != std::string::npos)
            throw std::runtime_error("cannot list ->" + file + "<-: its path is not a plain table cell");
        // "UI/MainWindow.prefab" has the stem "UI/MainWindow" and so the key "mainwindow".
        const std::string key = ResourcesConfigManager::ToManifestKey(PathUtils::GetFileName(stem));
        if (IsRowTitle(key)) throw std::runtime_error("cannot list ->" + file + "<-: its name is a table row title");

        auto [it, added] = listed.try_emplace(key, file);
        if (!added) {
            // With "a/Icon.jpg" listed, "a/Icon.png" has the same stem and is skipped, while
            // "b/icon.png" has the same key but another stem and throws.
            if (PathUtils::RemoveExtension(it->second) == stem) continue;  // the same resource
            throw std::runtime_error("two resources are named ->" + key + "<-: " + it->second + " and " + file);
        }
        SingleData row;
        row["key"] = key;
        row[ResourcesConfigManager::c_PathKey] = file;
        table.AddData(std::move(row));
    }
    return DataTable::Serialize(table);
}

bool ResourcesManifestGenerator::Write(const std::string& resourcesFolder) {
    // Generate runs before the write starts, so when it throws the old manifest is untouched.
    return engine::WriteFileAtomic(ManifestPath(resourcesFolder), Generate(resourcesFolder));
}
