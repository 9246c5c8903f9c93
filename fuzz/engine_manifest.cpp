// The bundle manifest's payload, and its dependency walk on what it read.
#include <stdexcept>
#include <string>

#include "engine/AssetBundleManifest.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::AssetBundleManifest manifest;
    try {
        manifest.Internal_Read(std::string(FuzzText(data, size)));
        for (const auto& name : manifest.GetAllAssetBundles()) manifest.GetAllDependencies(name);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
