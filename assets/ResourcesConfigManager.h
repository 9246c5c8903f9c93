#pragma once
// The resources manifest, table "ResourcesManifest": logical name (row key,
// lower case) -> "Path", where the asset lives (a path below the built-in
// resources folder, or a bundle file name as the bundle manifest spells it).
// Lookups lower-case the name; the path is used exactly as written.
//
// Source: the built-in text resource "ResourcesManifest.txt", or in the
// bundle mode the text asset "ResourcesManifest" of the bundle
// "resourcesmanifest" (the downloaded copy when the hot-update record holds
// one). Read on the first lookup and again on LoadResourceConfig.
//
// Rows that cannot be used (no "Path", a key that is not lower case, a path
// that is not a plain relative path) are dropped with an error naming them.
// Main thread only.

#include <memory>
#include <string>

#include "app/DataTable.h"
#include "assets/AssetsLoadType.h"

class ResourcesConfigManager {
public:
    static constexpr const char* c_ManifestFileName = "ResourcesManifest";
    static constexpr const char* c_PathKey = "Path";

    // Marks the manifest as read, then LoadResourceConfig.
    static void Initialize();
    // (Re)reads and parses the manifest for the current load type. Throws
    // std::runtime_error when the text cannot be read or is not a table; the
    // table read before (if any) then stays.
    static void LoadResourceConfig();
    // The next lookup reads the manifest again.
    static void ClearConfig();

    // Whether the lower-cased name is a row key. Never throws: a manifest that
    // cannot be read is logged and answers false.
    static bool GetIsExitRes(const std::string& resName);
    // The "Path" of the lower-cased name; throws std::runtime_error
    // "RecourcesConfigManager can't find ->" + name + "<-" for an unknown name.
    static std::string GetResourcePath(const std::string& bundleName);
    // The load path of a logical name: the manifest path in the built-in
    // mode, GetLoadPathBase of it in the bundle mode. Throws as GetResourcePath.
    static std::string GetLoadPath(AssetsLoadType loadType, const std::string& name);
    // The full file path of a bundle: the shipped file in the streaming
    // folder when the hot-update record holds "null" for the name, else the
    // downloaded copy in the persistent bundle folder. "" (logged) for a name
    // that is not a plain relative path.
    static std::string GetLoadPathBase(AssetsLoadType loadType, const std::string& path);

    // The row key of a logical name: the name with ASCII letters in lower case.
    static std::string ToManifestKey(std::string name);

    // Forgets the table (tests).
    static void ResetForTests();

    static inline std::shared_ptr<DataTable> s_config;
    static inline bool s_isInit = false;

private:
    static std::string ReadManifestText();
    static void DropBadRows(DataTable& table);
};
