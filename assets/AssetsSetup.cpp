/*
 * Connects the framework core to this library through hook lambdas and interface objects. Install
 * only fills the slots; the hooked services run when the core calls a hook. The two adapter
 * classes forward to ResourceManager and its neighbours, and keep reference counts even where a
 * loaded asset turns out to be of no use to the caller.
 */
#include "assets/AssetsSetup.h"

#include "app/StartupHooks.h"
#include "app/IFontLoader.h"
#include "app/IMemoryMonitor.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/AudioPlayManager.h"
#include "assets/CameraFade.h"
#include "assets/HotUpdateManager.h"
#include "assets/MemoryManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/AssetTypes.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace {

class ResourceFontLoader : public IFontLoader {
public:
    std::shared_ptr<engine::Font> LoadFont(const std::string& name) override {
        return ResourceManager::Load<engine::Font>(name);
    }
    // Gives back one reference, so each font that LoadFont returned needs its own release.
    void ReleaseFont(const std::string& name) override { ResourceManager::DestoryAssetsCounter(name, 1); }
};

// Static storage, because Install registers the address and the object must outlive its users.
ResourceFontLoader s_fontLoader;

class ResourceProvider : public IResourceProvider {
public:
    // No value means the text was not loaded, and there is nothing to give back. A non-empty text
    // leaves one reference with the caller, to be returned through DestoryAssetsCounter.
    std::optional<std::string> LoadText(const std::string& name) override {
        std::optional<std::string> text = ResourceManager::LoadText(name);
        // The tables and configurations give back only texts they keep, and
        // they keep no empty text.
        if (text && text->empty()) ResourceManager::DestoryAssetsCounter(name, 1);
        return text;
    }
    bool GetIsExitRes(const std::string& name) override { return ResourcesConfigManager::GetIsExitRes(name); }
    void DestoryAssetsCounter(const std::string& name, int times) override {
        ResourceManager::DestoryAssetsCounter(name, times);
    }
    std::shared_ptr<engine::Template> LoadTemplate(const std::string& name) override {
        // Loaded without a type and cast afterwards, so null can mean either a missing asset or
        // one of another kind; in both cases the caller owes no reference.
        std::shared_ptr<engine::Asset> asset = ResourceManager::Load(name);
        auto t = std::dynamic_pointer_cast<engine::Template>(asset);
        // Something that is no template counts as nothing; its reference goes back.
        if (asset && !t) ResourceManager::DestoryAssetsCounter(name, 1);
        return t;
    }
    void MarkUseAssets(const std::string& name) override { AssetsUnloadHandler::MarkUseAssets(name); }
};

ResourceProvider s_resourceProvider;

}  // namespace

void AssetsSetup::Install() {
    StartupHooks::HotUpdateCheckLocalVersion = [] { HotUpdateManager::CheckLocalVersion(); };
    StartupHooks::HotUpdateVersion = []() -> std::string {
        // A failure to read the version must not reach the core through the hook: it is logged and
        // the core gets an empty text.
        try {
            return HotUpdateManager::GetHotUpdateVersion();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("HotUpdate version: ") + e.what());
            return std::string();
        }
    };
    StartupHooks::AudioPlayManagerInit = [] { AudioPlayManager::Init(); };
    StartupHooks::MemoryManagerInit = [] { MemoryManager::Init(); };
    // Unlike the hooks, Monitor() is called right here, and the address of what it returns is
    // registered.
    RegisterUpward<IMemoryMonitor>(&MemoryManager::Monitor());
    RegisterUpward<IFontLoader>(&s_fontLoader);
    StartupHooks::CameraFadeInToOut = [](float fadeIn, float blackPause, float fadeOut, const CallBack<>& afterIn,
                                         const CallBack<>& afterOut, float delay, bool isForceAlpha) {
        CameraFade::FadeInToOut(fadeIn, blackPause, fadeOut, afterIn, afterOut, delay, isForceAlpha);
        return true;
    };
    // The core decides with a plain bool: true selects bundle files, false the built-in resources.
    StartupHooks::ResourceManagerInitialize = [](bool useAssetBundle, bool useCache) {
        ResourceManager::Initialize(useAssetBundle ? AssetsLoadType::AssetBundle : AssetsLoadType::Resources, useCache);
    };

    RegisterUpward<IResourceProvider>(&s_resourceProvider);
}
