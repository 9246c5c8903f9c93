#pragma once
// Fills the start-up hook slots that the SDK layer provides. The client calls
// it once at start-up, before the application object starts. Main thread only.

struct SdkHooks {
    static void Install();
};
