#pragma once
// The window manager as the framework core reaches it. A window pointer
// handed in is used only while the manager still holds that window (open or
// cached), so a window destroyed meanwhile reads as absent; each call is
// guarded and a failure is logged. Main thread only.

#include "app/IWindowHost.h"

class UiWindowHost final : public IWindowHost {
public:
    UIWindowBase* OpenUIWindow(const std::string& name) override;
    void OpenUIAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened) override;
    void CloseUIWindow(UIWindowBase* ui, bool isPlayAnim) override;
    UIWindowBase* GetUI(const std::string& name) override;
    int WindowType(UIWindowBase* ui) override;
    engine::GameObject* WindowObject(UIWindowBase* ui) override;
    bool WindowIsOpen(UIWindowBase* ui) override;
    std::string WindowClassName(UIWindowBase* ui) override;
    std::string WindowText(UIWindowBase* ui) override;
    void SetEventSystemEnable(bool enable) override;

    // The window when the manager still holds it, else null.
    static UIWindowBase* Live(UIWindowBase* ui);

private:
    void StartAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened);
};
