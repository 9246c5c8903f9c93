#include "assets/AssetsSetup.h"

#include "app/ResourceHooks.h"
#include "app/StartupHooks.h"
#include "assets/CameraFade.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"

void AssetsSetup::Install() {
    StartupHooks::CameraFadeInToOut = [](float fadeIn, float blackPause, float fadeOut, const CallBack<>& afterIn,
                                         const CallBack<>& afterOut, float delay, bool isForceAlpha) {
        CameraFade::FadeInToOut(fadeIn, blackPause, fadeOut, afterIn, afterOut, delay, isForceAlpha);
    };
    StartupHooks::ResourceManagerInitialize = [](bool useAssetBundle, bool useCache) {
        ResourceManager::Initialize(useAssetBundle ? AssetsLoadType::AssetBundle : AssetsLoadType::Resources, useCache);
    };

    ResourceHooks::LoadText = [](const std::string& name) -> std::optional<std::string> {
        std::optional<std::string> text = ResourceManager::LoadText(name);
        // The tables and configurations give back only texts they keep, and
        // they keep no empty text.
        if (text && text->empty()) ResourceManager::DestoryAssetsCounter(name, 1);
        return text;
    };
    ResourceHooks::GetIsExitRes = [](const std::string& name) { return ResourcesConfigManager::GetIsExitRes(name); };
    ResourceHooks::DestoryAssetsCounter = [](const std::string& name, int times) {
        ResourceManager::DestoryAssetsCounter(name, times);
    };
}
