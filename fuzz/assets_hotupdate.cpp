// The hot update's downloads: the version text, the version bundle that
// holds it and the bundle manifest bundle with its bundle list. The first
// byte picks which one the rest is.
#include <memory>
#include <stdexcept>
#include <string>

#include "assets/HotUpdateManager.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "FuzzInput.h"

namespace {

void Version(const std::string& text) {
    try {
        (void)HotUpdateManager::ParseVersion(text);
    } catch (const std::runtime_error&) {
    }
}

void Manifest(std::string bytes) {
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    if (!bundle) return;
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::c_AssetName);
    bundle->Unload(false);
    if (!manifest) return;
    (void)HotUpdateManager::CheckBundleList(*manifest, nullptr);
    (void)HotUpdateManager::CheckBundleList(*manifest, manifest.get());
    HotUpdateManager::ResetForTests();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string rest(FuzzText(data + 1, size - 1));
    switch (data[0] % 3) {
        case 0: Version(rest); break;
        case 1: {
            std::string error;
            const std::string text = HotUpdateManager::VersionTextOfBytes(std::move(rest), error);
            if (error.empty()) Version(text);
            break;
        }
        default: Manifest(std::move(rest)); break;
    }
    return 0;
}
