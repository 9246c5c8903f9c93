#pragma once
// Path building, listing and cutting. Main thread only.

#include <string>
#include <vector>

enum class SpecialPathType { Resources = 0, Persistent = 1, StreamingAssets = 2 };

class PathUtils {
public:
    // Resources: the built-in resources folder + "/" + assetPath; Persistent
    // and StreamingAssets: that folder + "/" + assetPath; other values:
    // assetPath unchanged. An asset path that leaves its folder gives "" (logged).
    static std::string GetSpecialPath(const std::string& assetPath, SpecialPathType type);
    // Re-joins the pieces between "/" with the platform separator, skipping
    // empty pieces (a leading "/" is kept).
    static std::string CreatePlatformPath(const std::string& path);
    // Without the last extension of the file name; unchanged when it has none.
    static std::string RemoveExtension(const std::string& path);
    static std::string GetFileName(const std::string& path);

    // Every file under `path` ("\" turned into "/"): with `includeSub` the
    // sub-folders' files first (recursively, in listing order), then the
    // folder's own; kept when `filter` is empty or holds the file's extension
    // (with the dot, exact case). A missing folder logs "不存在目录：" + path
    // and gives an empty list.
    static std::vector<std::string> GetDirectoryFilePath(const std::string& path,
                                                         const std::vector<std::string>& filter = {},
                                                         bool includeSub = true);
    static std::vector<std::string> GetDirectoryFileNames(const std::string& path,
                                                          const std::vector<std::string>& filter = {},
                                                          bool keepExtension = true, bool includeSub = true);
    // The folder's own sub-folders, then (with includeSub) each one's, recursively.
    static std::vector<std::string> GetDirectorys(const std::string& path, bool includeSub);
    // The paths whose extension (with the dot) is not listed.
    static std::vector<std::string> RemovePathWithEnds(const std::vector<std::string>& paths,
                                                       const std::vector<std::string>& endsExtension);
    // A piece of `path` ("\" turned into "/") around the first folder name:
    // the part after it (returnLatterPart) or before it, with the folder name
    // put back in front of / behind the piece when includeCutFolderName. A
    // path without the folder name comes back unchanged.
    static std::string CutPath(const std::string& path, const std::string& folderName, bool returnLatterPart,
                               bool includeCutFolderName);
};
