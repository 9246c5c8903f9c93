#pragma once
// The installer of this library: fills the framework core's start-up slots
// (StartupHooks) with its services and registers its resource provider
// (IResourceProvider), memory monitor and font loader. The
// client calls Install once at start-up, before the application object
// starts. Main thread only.

struct AssetsSetup {
    static void Install();
};
