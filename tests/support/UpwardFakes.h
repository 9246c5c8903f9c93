/*
 * Lets a test stand in for services found through the upward registry, by tying a registration to
 * an object's lifetime and routing the virtual calls to replaceable functions. Code under test
 * looks up the interface, reaches the fake and lands in the function the test set, or in the
 * fallback. Two policies exist for leaving: RegisteredFake empties the slot, while
 * FakeResourceProvider puts back the provider it found. The registry slot is the shared state, so
 * the order in which fakes of one interface are built and destroyed decides who answers.
 */
#pragma once
// Stand-ins for the services that higher libraries register for lower ones:
// each is registered while it lives and answers through std::function
// members that a test fills (an empty member does nothing and answers its
// default).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/IMemoryMonitor.h"
#include "app/IResourceProvider.h"
#include "app/IWindowHost.h"
#include "app/Upward.h"
#include "game/IScreenServices.h"

namespace testsupport {

// Holds the registration for one interface; a concrete fake derives from it and adds the
// overrides. A newer fake of the same interface takes the slot over, and the older one is not
// brought back when the newer goes.
template <class I>
class RegisteredFake : public I {
public:
    RegisteredFake() { RegisterUpward<I>(this); }
    ~RegisteredFake() override {
        // Clears the slot only if this fake still holds it. With A built, then B, destroying A
        // first leaves B registered; without the test, A would remove B's registration.
        if (FindUpward<I>() == this) RegisterUpward<I>(nullptr);
    }
    // The registry refers to this very object, so a copy would be a second fake that never
    // registered itself.
    RegisteredFake(const RegisteredFake&) = delete;
    RegisteredFake& operator=(const RegisteredFake&) = delete;
};

class FakeWindowHost : public RegisteredFake<IWindowHost> {
public:
    std::function<UIWindowBase*(const std::string&)> OpenUIWindowFn;
    // The fake does not call the `opened` callback itself: a function set here has to invoke it,
    // at once or later, or the caller never hears that the window opened.
    std::function<void(const std::string&, const std::function<void(UIWindowBase*)>&)> OpenUIAsyncFn;
    std::function<void(UIWindowBase*, bool)> CloseUIWindowFn;
    std::function<UIWindowBase*(const std::string&)> GetUIFn;
    // The window queries take the window as an argument and the fake keeps no state of its own, so
    // a test that opens and closes windows must keep these answers consistent.
    std::function<int(UIWindowBase*)> WindowTypeFn;
    std::function<engine::GameObject*(UIWindowBase*)> WindowObjectFn;
    std::function<bool(UIWindowBase*)> WindowIsOpenFn;
    std::function<std::string(UIWindowBase*)> WindowClassNameFn;
    std::function<std::string(UIWindowBase*)> WindowTextFn;
    std::function<void(bool)> SetEventSystemEnableFn;

    UIWindowBase* OpenUIWindow(const std::string& name) override { return CallUpward(OpenUIWindowFn, name); }
    void OpenUIAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened) override {
        CallUpward(OpenUIAsyncFn, name, opened);
    }
    void CloseUIWindow(UIWindowBase* ui, bool isPlayAnim) override { CallUpward(CloseUIWindowFn, ui, isPlayAnim); }
    UIWindowBase* GetUI(const std::string& name) override { return CallUpward(GetUIFn, name); }
    int WindowType(UIWindowBase* ui) override { return CallUpward(WindowTypeFn, ui); }
    engine::GameObject* WindowObject(UIWindowBase* ui) override { return CallUpward(WindowObjectFn, ui); }
    bool WindowIsOpen(UIWindowBase* ui) override { return CallUpward(WindowIsOpenFn, ui); }
    std::string WindowClassName(UIWindowBase* ui) override { return CallUpward(WindowClassNameFn, ui); }
    std::string WindowText(UIWindowBase* ui) override { return CallUpward(WindowTextFn, ui); }
    void SetEventSystemEnable(bool enable) override { CallUpward(SetEventSystemEnableFn, enable); }
};

class FakeMemoryMonitor : public RegisteredFake<IMemoryMonitor> {
public:
    std::function<bool()> NeedReleaseMemoryFn;
    std::function<void()> FreeMemoryFn;

    bool NeedReleaseMemory() override { return CallUpward(NeedReleaseMemoryFn); }
    void FreeMemory() override { CallUpward(FreeMemoryFn); }
};

// Notice hands its three arguments on unchanged. GuideNext does not alter what GuideCurrentKey
// answers; a test that needs the guide to advance changes that in its own functions.
class FakeScreenServices : public RegisteredFake<IScreenServices> {
public:
    std::function<void(const std::string&, const std::string&, float)> NoticeFn;
    std::function<std::string()> GuideCurrentKeyFn;
    std::function<void()> GuideNextFn;

    void Notice(const std::string& content, const std::string& icon, float time) override {
        CallUpward(NoticeFn, content, icon, time);
    }
    std::string GuideCurrentKey() override { return CallUpward(GuideCurrentKeyFn); }
    void GuideNext() override { CallUpward(GuideNextFn); }
};

// Unlike the others, an empty member forwards to the provider registered
// before this one (the assets' one, once installed), or answers its default
// when there was none; that provider is registered again when this one goes.
class FakeResourceProvider : public IResourceProvider {
public:
    std::function<std::optional<std::string>(const std::string&)> LoadTextFn;
    std::function<bool(const std::string&)> GetIsExitResFn;
    std::function<void(const std::string&, int)> DestoryAssetsCounterFn;
    std::function<std::shared_ptr<engine::Template>(const std::string&)> LoadTemplateFn;
    std::function<void(const std::string&)> MarkUseAssetsFn;

    // The old provider is read before this one registers. In the other order m_previous would be
    // this object, and an unset member would forward to itself without end.
    FakeResourceProvider() : m_previous(FindUpward<IResourceProvider>()) { RegisterUpward<IResourceProvider>(this); }
    ~FakeResourceProvider() override {
        // Restores in nested order: with A built over none and B over A, destroying B brings A
        // back, then destroying A leaves null. If another provider has since taken the slot, it
        // stays.
        if (FindUpward<IResourceProvider>() == this) RegisterUpward<IResourceProvider>(m_previous);
    }
    FakeResourceProvider(const FakeResourceProvider&) = delete;
    FakeResourceProvider& operator=(const FakeResourceProvider&) = delete;

    // The provider registered before this one, or null.
    IResourceProvider* Previous() const { return m_previous; }

    // Serves exactly the texts of `texts` (by name), which must outlive this provider.
    void ServeTexts(const std::map<std::string, std::string>& texts) {
        // The map is captured by reference, so entries the test adds or removes later take effect.
        // The other three functions are left as they were and may still forward.
        GetIsExitResFn = [&texts](const std::string& n) { return texts.count(n) > 0; };
        // A name absent from the map gives nullopt and does not fall through to the previous
        // provider, because the function is now set. The return type is spelled out since the two
        // returns differ in type.
        LoadTextFn = [&texts](const std::string& n) -> std::optional<std::string> {
            auto it = texts.find(n);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
    }

    std::optional<std::string> LoadText(const std::string& name) override {
        if (LoadTextFn) return LoadTextFn(name);
        return m_previous ? m_previous->LoadText(name) : std::nullopt;
    }
    bool GetIsExitRes(const std::string& name) override {
        if (GetIsExitResFn) return GetIsExitResFn(name);
        // With neither a function nor a previous provider, the resource counts as absent.
        return m_previous && m_previous->GetIsExitRes(name);
    }
    void DestoryAssetsCounter(const std::string& name, int times) override {
        if (DestoryAssetsCounterFn) DestoryAssetsCounterFn(name, times);
        else if (m_previous) m_previous->DestoryAssetsCounter(name, times);
    }
    std::shared_ptr<engine::Template> LoadTemplate(const std::string& name) override {
        if (LoadTemplateFn) return LoadTemplateFn(name);
        return m_previous ? m_previous->LoadTemplate(name) : nullptr;
    }
    void MarkUseAssets(const std::string& name) override {
        if (MarkUseAssetsFn) MarkUseAssetsFn(name);
        else if (m_previous) m_previous->MarkUseAssets(name);
    }

private:
    // Not owned: it must outlive this provider, which calls it and may register it again.
    IResourceProvider* m_previous;
};

}  // namespace testsupport
