/*
 * Builds and trims path strings and lists the contents of folders. The string helpers look for "/"
 * alone, so the file listing and CutPath first turn "\" into "/". GetDirectoryFilePath gathers
 * files through the recursive CollectFiles, and GetDirectoryFileNames reduces that result to
 * names. The listings read the disk anew on each call, and a folder that can't be opened during
 * the walk raises a filesystem exception.
 */
#include "app/PathUtils.h"

#include <algorithm>
#include <filesystem>

#include "app/PathTool.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(SpecialPathType, {{"Resources", 0}, {"Persistent", 1}, {"StreamingAssets", 2}});

namespace fs = std::filesystem;

namespace {

std::string Slashed(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The extension with its dot, as the platform reads it: from the last "." of
// the file name, "" when there is none or the dot ends the name.
std::string ExtensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // The slash test keeps a dot in a folder name from counting: "v1.2/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::string();
    return path.substr(dot);
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Always returns at least one piece, so callers may read element 0 even for empty text. sep must
// not be empty: find would then match at the same place forever.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::string::npos) break;
        out.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
    out.push_back(s.substr(start));
    return out;
}

// Files of subfolders come before the folder's own, hence the two passes. Within a folder the
// order is unspecified, as directory_iterator promises none. Filter entries need the dot and the
// exact letter case, such as ".png"; an empty filter takes every file.
void CollectFiles(const std::string& path, const std::vector<std::string>& filter, bool includeSub,
                  std::vector<std::string>& out) {
    if (includeSub)
        for (const auto& e : fs::directory_iterator(path))
            if (e.is_directory()) CollectFiles(e.path().string(), filter, true, out);
    for (const auto& e : fs::directory_iterator(path)) {
        if (e.is_directory()) continue;
        std::string file = Slashed(e.path().string());
        if (filter.empty() || std::find(filter.begin(), filter.end(), ExtensionOf(file)) != filter.end())
            out.push_back(std::move(file));
    }
}

}  // namespace

std::string PathUtils::GetSpecialPath(const std::string& assetPath, SpecialPathType type) {
    std::string root;
    switch (type) {
        case SpecialPathType::Resources: root = engine::Application::builtinResourcesPath; break;
        case SpecialPathType::Persistent: root = engine::Application::persistentDataPath(); break;
        case SpecialPathType::StreamingAssets: root = engine::Application::streamingAssetsPath(); break;
        default: return assetPath;
    }
    // The check comes before the join, so a refused path gives an empty string and not the bare
    // root.
    if (!PathTool::CheckRelativePath(assetPath)) return std::string();
    return root + "/" + assetPath;
}

// Collapses repeated slashes and drops trailing ones, while keeping a leading one: "a//b/" becomes
// "a/b", "//a" becomes "/a" and "//" becomes "/". Backslashes are left alone.
std::string PathUtils::CreatePlatformPath(const std::string& path) {
    auto pieces = Split(path, "/");
    std::string out = pieces[0];
    bool rooted = !path.empty() && path.front() == '/';
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        if (out.empty()) {
            if (rooted) out.push_back('/');
        } else if (out.back() != '/') {
            out.push_back('/');
        }
        out.append(pieces[i]);
    }
    if (out.empty() && rooted) out.push_back('/');
    return out;
}

// Unlike ExtensionOf, this also cuts a dot that ends the name: "a/b." becomes "a/b".
std::string PathUtils::RemoveExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// A path that ends in "/" gives an empty name.
std::string PathUtils::GetFileName(const std::string& path) {
    // The platform refuses only a NUL in a path; then the "\" and "/" fallback.
    if (path.find('\0') != std::string::npos) return FileNameOf(Slashed(path));
    return FileNameOf(path);
}

std::vector<std::string> PathUtils::GetDirectoryFilePath(const std::string& path, const std::vector<std::string>& filter,
                                                         bool includeSub) {
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing, so a missing folder
    // ends in a log line and an empty list.
    if (!fs::is_directory(path, ec)) {
        engine::Debug::LogError("不存在目录：" + path);
        return {};
    }
    std::vector<std::string> out;
    CollectFiles(path, filter, includeSub, out);
    return out;
}

// Only the last extension goes: "b.tar.gz" becomes "b.tar". Files of the same name in different
// folders each appear, so the result may hold duplicates.
std::vector<std::string> PathUtils::GetDirectoryFileNames(const std::string& path, const std::vector<std::string>& filter,
                                                          bool keepExtension, bool includeSub) {
    std::vector<std::string> out;
    for (const auto& file : GetDirectoryFilePath(path, filter, includeSub)) {
        std::string name = FileNameOf(file);
        if (!keepExtension) {
            std::string ext = ExtensionOf(name);
            name.resize(name.size() - ext.size());
        }
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> PathUtils::GetDirectorys(const std::string& path, bool includeSub) {
    std::error_code ec;
    // A missing folder gives an empty list without a log line, unlike GetDirectoryFilePath.
    if (!fs::is_directory(path, ec)) return {};
    std::vector<std::string> own;
    for (const auto& e : fs::directory_iterator(path))
        if (e.is_directory()) own.push_back(e.path().string());
    // Direct subfolders come first, then the tree below each: a, b, a/x. Looping over own while
    // out grows keeps the iterators valid.
    std::vector<std::string> out = own;
    if (includeSub)
        for (const auto& sub : own) {
            auto deeper = GetDirectorys(sub, true);
            out.insert(out.end(), deeper.begin(), deeper.end());
        }
    return out;
}

// Keeps the order of the remaining paths. Extensions are compared exactly and with their dot; an
// empty entry drops paths that have no extension.
std::vector<std::string> PathUtils::RemovePathWithEnds(const std::vector<std::string>& paths,
                                                       const std::vector<std::string>& endsExtension) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        if (std::find(endsExtension.begin(), endsExtension.end(), ExtensionOf(p)) == endsExtension.end())
            out.push_back(p);
    return out;
}

// Cuts the path at folderName. For "C:\Proj\Assets\Art\a.png" and "Assets", the latter part is
// "Art/a.png", or "Assets/Art/a.png" with the folder included; the first part is "C:/Proj/" or
// "C:/Proj/Assets".
std::string PathUtils::CutPath(const std::string& path, const std::string& folderName, bool returnLatterPart,
                               bool includeCutFolderName) {
    std::string p = Slashed(path);
    // Guarantees that Split gets a non-empty separator and that pieces[1] exists below.
    if (folderName.empty() || p.find(folderName) == std::string::npos) return p;
    // Taking the slash into the separator keeps the latter part from starting with "/". When the
    // folder name is included, the slash must stay in the text to join the two.
    std::string sep = (p.find(folderName + "/") != std::string::npos && !includeCutFolderName) ? folderName + "/"
                                                                                             : folderName;
    auto pieces = Split(p, sep);
    // pieces[1] ends at the next occurrence of the separator, if there is one.
    if (returnLatterPart) return includeCutFolderName ? folderName + pieces[1] : pieces[1];
    return includeCutFolderName ? pieces[0] + folderName : pieces[0];
}
