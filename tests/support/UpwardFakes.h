#pragma once
// Stand-ins for the services that higher libraries register for lower ones:
// each is registered while it lives and answers through std::function
// members that a test fills (an empty member does nothing and answers its
// default).

#include <functional>
#include <string>

#include "app/IMemoryMonitor.h"
#include "app/IWindowHost.h"
#include "app/Upward.h"
#include "game/IScreenServices.h"

namespace testsupport {

template <class I>
class RegisteredFake : public I {
public:
    RegisteredFake() { RegisterUpward<I>(this); }
    ~RegisteredFake() override {
        if (FindUpward<I>() == this) RegisterUpward<I>(nullptr);
    }
    RegisteredFake(const RegisteredFake&) = delete;
    RegisteredFake& operator=(const RegisteredFake&) = delete;
};

class FakeWindowHost : public RegisteredFake<IWindowHost> {
public:
    std::function<UIWindowBase*(const std::string&)> OpenUIWindowFn;
    std::function<void(const std::string&, const std::function<void(UIWindowBase*)>&)> OpenUIAsyncFn;
    std::function<void(UIWindowBase*, bool)> CloseUIWindowFn;
    std::function<UIWindowBase*(const std::string&)> GetUIFn;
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

}  // namespace testsupport
