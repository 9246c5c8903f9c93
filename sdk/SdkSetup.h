#pragma once
// The installer of this library: fills the start-up slot that the SDK layer
// provides. The client calls it once at start-up, before the application
// object starts. Main thread only.

struct SdkSetup {
    static void Install();
};
