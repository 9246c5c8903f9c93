#pragma once
// Generates the built-in resources manifest ("ResourcesManifest.txt") from the
// resources folder: one row per logical name (the file name without folder
// and extension, lower-cased) with "Path" = the file's path below the folder,
// extension kept. Only files of a resource kind are listed (engine/README.md),
// the manifest itself and the folder's own README.md excepted; files that differ only in extension are one
// resource (the first in name order is listed). Rows come in path order.
// A sub-folder holding a bundle build description ("bundles.json") holds
// bundle sources and is left out.
// Used by tools/resources_manifest and by tests. Main thread only.

#include <string>

class ResourcesManifestGenerator {
public:
    // The manifest text. Throws std::runtime_error naming the files when two
    // files in different folders share a logical name, and naming the file
    // when its path cannot be a table cell or its name is a table row title.
    static std::string Generate(const std::string& resourcesFolder);
    // Generate, written to resourcesFolder/ResourcesManifest.txt (atomically).
    // Throws as Generate; false when the file cannot be written.
    static bool Write(const std::string& resourcesFolder);
    static std::string ManifestPath(const std::string& resourcesFolder);
};
