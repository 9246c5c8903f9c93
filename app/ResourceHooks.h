#pragma once
// Calls from the framework core into the resource manager, which lives in a
// higher library (assets). That library fills the slots in
// AssetsSetup::Install(); callers go through CallUpward (app/Upward.h), so an
// empty slot answers its default. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Template;
}

struct ResourceHooks {
    // ResourceManager.LoadText: the text resource of that logical name, or
    // nothing (empty slot: nothing). A found text that is not empty adds one
    // reference to the name, which the loader gives back through
    // DestoryAssetsCounter. May throw for a name the manifest does not know.
    static inline std::function<std::optional<std::string>(const std::string& name)> LoadText;
    // ResourcesConfigManager.GetIsExitRes: whether the resources manifest
    // knows the name (empty slot: false).
    static inline std::function<bool(const std::string& name)> GetIsExitRes;
    // ResourceManager.DestoryAssetsCounter: gives back `times` references to
    // the name (empty slot: nothing).
    static inline std::function<void(const std::string& name, int times)> DestoryAssetsCounter;

    // ResourceManager.Load of a template by logical name: the template, or
    // null (empty slot: null). A template found adds one reference to the
    // name, given back through DestoryAssetsCounter. May throw for a name the
    // manifest does not know.
    static inline std::function<std::shared_ptr<engine::Template>(const std::string& name)> LoadTemplate;
    // AssetsUnloadHandler.MarkUseAssets: the asset of that name is in use
    // again (empty slot: nothing).
    static inline std::function<void(const std::string& name)> MarkUseAssets;

    // Empties every slot (tests).
    static void Clear();
};
