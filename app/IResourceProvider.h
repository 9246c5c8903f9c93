#pragma once
// The resource manager as the framework core sees it: texts, templates and
// their reference counts by logical name. The resource manager lives in a
// higher library (assets), which registers its instance in
// AssetsSetup::Install(); calls go through CallUpward (app/Upward.h), so
// without an instance (logged once) every call answers its default. Main
// thread only.

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Template;
}

class IResourceProvider {
public:
    static constexpr const char* c_serviceName = "IResourceProvider";
    virtual ~IResourceProvider() = default;

    // ResourceManager.LoadText: the text resource of that logical name, or
    // nothing. A found text that is not empty adds one reference to the name,
    // which the loader gives back through DestoryAssetsCounter. May throw for
    // a name the manifest does not know.
    virtual std::optional<std::string> LoadText(const std::string& name) = 0;
    // ResourcesConfigManager.GetIsExitRes: whether the resources manifest
    // knows the name.
    virtual bool GetIsExitRes(const std::string& name) = 0;
    // ResourceManager.DestoryAssetsCounter: gives back `times` references to
    // the name.
    virtual void DestoryAssetsCounter(const std::string& name, int times) = 0;
    // ResourceManager.Load of a template by logical name: the template, or
    // null. A template found adds one reference to the name, given back
    // through DestoryAssetsCounter. May throw for a name the manifest does
    // not know.
    virtual std::shared_ptr<engine::Template> LoadTemplate(const std::string& name) = 0;
    // AssetsUnloadHandler.MarkUseAssets: the asset of that name is in use again.
    virtual void MarkUseAssets(const std::string& name) = 0;
};
