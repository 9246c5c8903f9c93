/*
 * Maps a storage location to its root folder and joins names to it, refusing names that climb out.
 * GetAbsolutePath and GetRelativelyPath go through CheckRelativePath, which logs what
 * IsSafeRelativePath rejects; they then return an empty string, so callers must test for that.
 * Root paths are read from the engine on each call and nothing is cached here.
 */
#include "app/PathTool.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(ResLoadLocation, {{"Resource", 0}, {"Streaming", 1}, {"Persistent", 2}, {"Catch", 3}});

namespace {
std::string Slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}
}  // namespace

std::string PathTool::GetPath(ResLoadLocation location) {
    bool android = engine::Application::platform == engine::RuntimePlatform::Android;
    switch (location) {
        case ResLoadLocation::Resource:
            return android ? engine::Application::dataPath() + "!assets/"
                           : engine::Application::builtinResourcesPath + "/";
        case ResLoadLocation::Streaming:
            return android ? engine::Application::dataPath() + "!assets/"
                           : engine::Application::streamingAssetsPath() + "/";
        case ResLoadLocation::Persistent:
            return engine::Application::persistentDataPath() + "/";
        case ResLoadLocation::Catch:
            return engine::Application::temporaryCachePath() + "/";
    }
    // Reached only by a value that has no case above.
    engine::Debug::LogError("Type Error !" + engine::TypeRegistry::EnumName(location));
    return std::string();
}

std::string PathTool::GetAbsolutePath(ResLoadLocation location, const std::string& relativelyPath) {
    if (!CheckRelativePath(relativelyPath)) return std::string();
    return GetPath(location) + relativelyPath;
}

// The check runs on the finished name, because the added dot can matter: "." with an empty
// extension becomes "..", which is refused. The folder in path is used as given.
std::string PathTool::GetRelativelyPath(const std::string& path, const std::string& fileName,
                                        const std::string& expandName) {
    std::string name = fileName + "." + expandName;
    if (!CheckRelativePath(name)) return std::string();
    return path + "/" + name;
}

std::string PathTool::GetAssetsBundlePersistentPath() {
    return engine::Application::persistentDataPath() + "/Resources/";
}

// Only the folder's own text is cut out, so "C:\data\a.txt" without "C:\data" leaves "/a.txt",
// with its leading slash.
std::string PathTool::GetDirectoryRelativePath(const std::string& directoryPath, const std::string& fullPath) {
    std::string full = Slashed(fullPath);
    std::string dir = Slashed(directoryPath);
    if (dir.empty()) return full;
    size_t at = full.find(dir);
    if (at != std::string::npos) full.erase(at, dir.size());
    return full;
}

// Counts the folder depth piece by piece. "a/../b" goes 1, 0, 1 and passes; "a/../../b" reaches -1
// and fails. Empty pieces and "." leave the depth alone, and an empty path passes.
bool PathTool::IsSafeRelativePath(std::string_view relative) {
    if (!relative.empty() && (relative.front() == '/' || relative.front() == '\\')) return false;
    int depth = 0;
    size_t start = 0;
    // "<=" lets the last piece be examined; start then becomes size + 1 and ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view piece = relative.substr(start, end - start);
        if (piece == "..") {
            if (--depth < 0) return false;
        } else if (!piece.empty() && piece != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

bool PathTool::CheckRelativePath(std::string_view relative) {
    if (IsSafeRelativePath(relative)) return true;
    engine::Debug::LogError("Path leaves its folder ->" + std::string(relative) + "<-");
    return false;
}
