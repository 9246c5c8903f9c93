/*
 * Reads, writes and lists small text files by plain name. GetPath turns a name into a path and
 * gives "" for a refused one, which GetData and SaveData check before they touch the disk.
 */
#include "assets/PersistentFileManager.h"

#include <algorithm>
#include <filesystem>

#include "app/PathTool.h"
#include "app/ResLoadLocation.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
std::string Folder() { return PathTool::GetAbsolutePath(ResLoadLocation::Persistent, PersistentFileManager::c_directoryName); }
}  // namespace

std::string PersistentFileManager::GetPath(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        engine::Debug::LogError("PersistentFileManager: name ->" + name + "<- is not a plain file name");
        return std::string();
    }
    return PathTool::GetRelativelyPath(Folder(), name, c_expandName);
}

std::string PersistentFileManager::GetData(const std::string& name) {
    const std::string path = GetPath(name);
    if (path.empty()) return std::string();
    auto text = engine::ReadWholeFile(path);
    // A file that cannot be read and an empty file look the same to the caller.
    return text ? *text : std::string();
}

void PersistentFileManager::SaveData(const std::string& name, const std::string& content) {
    const std::string path = GetPath(name);
    if (path.empty()) return;
    if (!engine::WriteFileAtomic(path, content)) engine::Debug::LogError("PersistentFileManager: cannot write " + path);
}

std::vector<std::string> PersistentFileManager::GetFileList() {
    std::vector<std::string> names;
    std::error_code ec;
    const std::string folder = Folder();
    fs::create_directories(folder, ec);
    // With ec given, a folder that cannot be opened yields an end iterator, so the list comes back
    // empty instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".txt") continue;
        // stem drops just the last extension: "a.b.txt" is listed as "a.b".
        names.push_back(entry.path().stem().string());
    }
    // The directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}
