#pragma once
// The memory release's step in the UI framework, which sits above: the
// destruction of hidden cached windows. The UI library fills the slot at
// start-up (UiSetup::Install); MemoryManager calls it through CallUpward, so
// an empty slot does nothing. Main thread only.

#include <functional>

struct MemoryReleaseHooks {
    static inline std::function<void()> DestroyAllHideUI;

    static void Clear() { DestroyAllHideUI = nullptr; }
};
