#pragma once
// Builds bundle files and the bundle manifest from a folder of resources, as
// its build description says (layout in engine/README.md):
//   {"manifest": "StreamingAssets",
//    "bundles": [{"name": "ui/common", "files": ["ui/atlas.asset"], "dependencies": []}, ...]}
// Bundle names are lower-cased; files are paths below the folder, read as
// resource files (AssetSource.h). Used by tools/bundle_builder and by tests
// to make fixtures. Any thread (touches no engine state besides the type
// registry).

#include <string>
#include <vector>

namespace engine {

struct BundleBuildResult {
    bool ok = false;
    std::string error;                 // why the build failed
    std::vector<std::string> written;  // file paths: the bundles in order, then the manifest bundle
};

class BundleBuilder {
public:
    static constexpr const char* c_DescriptionFile = "bundles.json";
    static constexpr const char* c_DefaultManifestName = "StreamingAssets";

    // Reads and checks the description and every file, then writes each
    // bundle to outputFolder/<name> and the manifest bundle beside them, each
    // write atomic. Nothing is written when a check fails.
    static BundleBuildResult Build(const std::string& sourceFolder, const std::string& outputFolder,
                                   const std::string& descriptionFile = c_DescriptionFile);
};

}  // namespace engine
