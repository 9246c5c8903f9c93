#pragma once
// Root folders and path building. Main thread only (reads engine facts).
//
// Roots: Persistent and Catch are the engine's persistent and cache folders
// followed by "/". Resource and Streaming are the engine's built-in resources
// and streaming folders followed by "/"; on an Android phone both are the
// application data path (the package file) followed by "!assets/".
//
// Joins of a name to a folder (GetAbsolutePath, GetRelativelyPath) refuse a
// name that is absolute or climbs out with "..": they log an error and give "".

#include <string>
#include <string_view>

#include "app/ResLoadLocation.h"

class PathTool {
public:
    // Unknown location: logs "Type Error !" + its name and gives "".
    static std::string GetPath(ResLoadLocation location);
    static std::string GetAbsolutePath(ResLoadLocation location, const std::string& relativelyPath);
    // path + "/" + fileName + "." + expandName (the dot stays for an empty extension).
    static std::string GetRelativelyPath(const std::string& path, const std::string& fileName,
                                         const std::string& expandName);
    // The persistent data folder + "/Resources/".
    static std::string GetAssetsBundlePersistentPath();
    // fullPath with "\" turned into "/" and its first occurrence of
    // directoryPath (also with "/") removed.
    static std::string GetDirectoryRelativePath(const std::string& directoryPath, const std::string& fullPath);

    // True when `relative` is not absolute and no ".." takes it above its start
    // ("/" and "\" both count as separators).
    static bool IsSafeRelativePath(std::string_view relative);
    // IsSafeRelativePath, else an error log naming the path.
    static bool CheckRelativePath(std::string_view relative);
};
