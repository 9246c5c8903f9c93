/*
 * Forwards window requests to UIManager and checks window pointers before they are used. Queries
 * and closing go through Live first, and a query about a window that is gone gets a neutral answer
 * such as 0, null or false. Opening works by name, either at once or after an asynchronous load
 * that ends in the same UIManager call.
 */
#include "ui/UiWindowHost.h"

#include "assets/ResourceManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

// Compares addresses and does not dereference ui, so a pointer to a destroyed window can be passed
// in. Cached hidden windows count as live too.
UIWindowBase* UiWindowHost::Live(UIWindowBase* ui) {
    if (!ui) return nullptr;
    for (auto* table : {&UIManager::s_UIs, &UIManager::s_hideUIs})
        for (const auto& [name, list] : *table)
            for (const auto& r : list)
                if (r.get() == ui) return ui;
    return nullptr;
}

UIWindowBase* UiWindowHost::OpenUIWindow(const std::string& name) {
    // Stays null when the guarded call fails, and that is what the caller then receives.
    UIWindowBase* ui = nullptr;
    engine::GuardedCall([&] { ui = UIManager::OpenUIWindow(name); }, "OpenUIWindow " + name + " failed: ");
    return ui;
}

void UiWindowHost::OpenUIAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened) {
    // A name the resources do not know fails at once: logged, and nothing opens.
    const bool started = engine::GuardedCall([&] { StartAsync(name, opened); }, "OpenUIAsync " + name + " failed: ");
    // A failed start is reported here, because the load callback that would otherwise call opened
    // was not set up.
    if (!started && opened) opened(nullptr);
}

void UiWindowHost::StartAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened) {
    // name and opened are captured by value, since the load may finish after the caller's
    // arguments are gone.
    ResourceManager::LoadAsync(name, CallBack<std::shared_ptr<engine::Asset>>::Bind(
                                         this, [name, opened](std::shared_ptr<engine::Asset> asset) {
                                             UIWindowBase* ui = nullptr;
                                             if (!asset) {
                                                 engine::Debug::LogError("OpenUIAsync Error : ->" + name +
                                                                         "<- template not found!");
                                             } else {
                                                 // The load only warms the cache; its reference goes back.
                                                 ResourceManager::DestoryAssetsCounter(name, 1);
                                                 // Guarded separately because the callback may run
                                                 // after OpenUIAsync and its guard have returned. On
                                                 // failure ui stays null.
                                                 engine::GuardedCall([&] { ui = UIManager::OpenUIWindow(name); },
                                                                     "OpenUIWindow " + name + " failed: ");
                                             }
                                             // Reached whether the template was missing, the
                                             // opening failed or it worked, so the caller hears
                                             // the outcome in each case.
                                             if (opened) opened(ui);
                                         }));
}

void UiWindowHost::CloseUIWindow(UIWindowBase* ui, bool isPlayAnim) {
    UIWindowBase* live = Live(ui);
    // A late close of a destroyed window ends here with a warning.
    if (!live) {
        engine::Debug::LogWarning("CloseUIWindow: the window is no longer held by the window manager");
        return;
    }
    engine::GuardedCall([&] { UIManager::CloseUIWindow(live, isPlayAnim); }, "CloseUIWindow failed: ");
}

UIWindowBase* UiWindowHost::GetUI(const std::string& name) { return UIManager::GetUI(name); }

// An absent window gives 0, which is also the value of UIType::GameUI; WindowObject can tell the
// two apart.
int UiWindowHost::WindowType(UIWindowBase* ui) {
    UIWindowBase* live = Live(ui);
    return live ? static_cast<int>(live->m_UIType) : 0;
}

engine::GameObject* UiWindowHost::WindowObject(UIWindowBase* ui) {
    UIWindowBase* live = Live(ui);
    return live ? live->gameObject() : nullptr;
}

bool UiWindowHost::WindowIsOpen(UIWindowBase* ui) {
    UIWindowBase* live = Live(ui);
    // A window still playing its opening animation counts as open, while one in CloseAnim does
    // not.
    return live && (live->windowStatus == UIWindowBase::WindowStatus::Open ||
                    live->windowStatus == UIWindowBase::WindowStatus::OpenAnim);
}

std::string UiWindowHost::WindowClassName(UIWindowBase* ui) {
    UIWindowBase* live = Live(ui);
    return live ? live->TypeName() : std::string();
}

std::string UiWindowHost::WindowText(UIWindowBase* ui) {
    UIWindowBase* live = Live(ui);
    // An absent window reads as "null" here, whereas WindowClassName gives an empty string.
    return live ? live->ToString() : std::string("null");
}

void UiWindowHost::SetEventSystemEnable(bool enable) { UIManager::SetEventSystemEnable(enable); }
