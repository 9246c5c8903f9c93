#pragma once
// The installer of this library: fills the framework core's start-up slots
// (StartupHooks) and resource slots (ResourceHooks) with its services. The
// client calls Install once at start-up, before the application object
// starts. Main thread only.

struct AssetsSetup {
    static void Install();
};
