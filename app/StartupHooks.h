#pragma once
// Calls from the framework core into the subsystems above it: the start-up
// sequence and the status switch reach managers that live in higher
// libraries. Each slot is filled at start-up by the library that provides the
// service (its Install function); an empty slot does nothing and answers its
// default. Main thread only.

#include <functional>
#include <string>

#include "app/CallBack.h"

namespace engine {
class GameObject;
}
class UIWindowBase;  // defined by the UI framework

struct StartupHooks {
    // ---- start-up, in the order the application calls them
    static inline std::function<void()> HotUpdateCheckLocalVersion;
    // (use asset bundles, use cache)
    static inline std::function<void(bool useAssetBundle, bool useCache)> ResourceManagerInitialize;
    static inline std::function<void()> AudioPlayManagerInit;
    static inline std::function<void()> MemoryManagerInit;
    static inline std::function<void()> InputManagerInit;
    static inline std::function<void()> UIManagerInit;
    static inline std::function<void(bool isOpenLog)> LogInit;
    static inline std::function<void()> SDKManagerInit;
    static inline std::function<void()> GUIConsoleInit;
    // Appends a step to the developer tools' launch callback.
    static inline std::function<void(const CallBack<>& step)> DevelopReplayAddLaunchStep;
    static inline std::function<void(bool isQuickLunch)> DevelopReplayInit;
    static inline std::function<void()> LanguageManagerInit;
    // The hot-update version text (empty when unknown).
    static inline std::function<std::string()> HotUpdateVersion;

    // ---- status switch
    static inline std::function<void(bool enable)> SetEventSystemEnable;
    static inline std::function<bool()> MemoryNeedReleaseMemory;
    static inline std::function<void()> MemoryFreeMemory;
    // (fade-in, black pause, fade-out, after fade-in, after fade-out, delay, force alpha)
    static inline std::function<void(float, float, float, const CallBack<>&, const CallBack<>&, float, bool)>
        CameraFadeInToOut;

    // ---- windows, for the status's window list
    static inline std::function<UIWindowBase*(const std::string& name)> OpenUIWindow;
    static inline std::function<void(const std::string& name, const std::function<void(UIWindowBase*)>& opened)>
        OpenUIAsync;
    static inline std::function<void(UIWindowBase* ui, bool isPlayAnim)> CloseUIWindow;
    // The open window of that name (class name), or null.
    static inline std::function<UIWindowBase*(const std::string& name)> GetUI;
    static inline std::function<int(UIWindowBase*)> WindowType;                // m_UIType
    static inline std::function<engine::GameObject*(UIWindowBase*)> WindowObject;
    static inline std::function<bool(UIWindowBase*)> WindowIsOpen;            // Open or OpenAnim
    static inline std::function<std::string(UIWindowBase*)> WindowClassName;  // exact class
    static inline std::function<std::string(UIWindowBase*)> WindowText;       // text form

    // Empties every slot (tests).
    static void Clear();
};
