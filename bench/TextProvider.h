#pragma once
// The benchmarks' resource provider: answers LoadText (and GetIsExitRes when
// set) through the functions it holds and forwards every other call, or an
// unset one, to the provider registered before it, which it registers again
// when it goes. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/IResourceProvider.h"
#include "app/Upward.h"

class TextProvider : public IResourceProvider {
public:
    std::function<std::optional<std::string>(const std::string&)> LoadTextFn;
    std::function<bool(const std::string&)> GetIsExitResFn;

    TextProvider() : m_previous(FindUpward<IResourceProvider>()) { RegisterUpward<IResourceProvider>(this); }
    ~TextProvider() override {
        if (FindUpward<IResourceProvider>() == this) RegisterUpward<IResourceProvider>(m_previous);
    }
    TextProvider(const TextProvider&) = delete;
    TextProvider& operator=(const TextProvider&) = delete;

    std::optional<std::string> LoadText(const std::string& name) override {
        if (LoadTextFn) return LoadTextFn(name);
        return m_previous ? m_previous->LoadText(name) : std::nullopt;
    }
    bool GetIsExitRes(const std::string& name) override {
        if (GetIsExitResFn) return GetIsExitResFn(name);
        return m_previous && m_previous->GetIsExitRes(name);
    }
    void DestoryAssetsCounter(const std::string& name, int times) override {
        if (m_previous) m_previous->DestoryAssetsCounter(name, times);
    }
    std::shared_ptr<engine::Template> LoadTemplate(const std::string& name) override {
        return m_previous ? m_previous->LoadTemplate(name) : nullptr;
    }
    void MarkUseAssets(const std::string& name) override {
        if (m_previous) m_previous->MarkUseAssets(name);
    }

private:
    IResourceProvider* m_previous;
};
