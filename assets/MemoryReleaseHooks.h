#pragma once
// Steps of the memory release that belong to libraries still to come: the
// UI framework's destruction of hidden cached windows and the localisation's
// release of its language data (the pool's clean-up is in ScenePoolHooks). Each
// library fills its slot at start-up; an empty slot does nothing.
// Main thread only.

#include <functional>

struct MemoryReleaseHooks {
    static inline std::function<void()> DestroyAllHideUI;
    static inline std::function<void()> LanguageRelease;

    static void Clear() {
        DestroyAllHideUI = nullptr;
        LanguageRelease = nullptr;
    }
};
