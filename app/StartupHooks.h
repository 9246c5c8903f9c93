#pragma once
// The start-up steps that the framework core calls in higher libraries, each
// a single call with no state of its own. Each slot is filled at start-up by
// the library that provides it (its <Folder>Setup::Install) and called
// through CallUpward (app/Upward.h); an empty slot does nothing and answers
// its default. Services with state are interfaces instead (IWindowHost,
// IMemoryMonitor). Main thread only.

#include <functional>
#include <string>

#include "app/CallBack.h"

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
    // The camera fade around a switch; true when the fade runs. An empty slot
    // answers false and the switch happens at once.
    // (fade-in, black pause, fade-out, after fade-in, after fade-out, delay, force alpha)
    static inline std::function<bool(float, float, float, const CallBack<>&, const CallBack<>&, float, bool)>
        CameraFadeInToOut;

    // Empties every slot (tests).
    static void Clear();
};
