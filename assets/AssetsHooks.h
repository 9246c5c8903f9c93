#pragma once
// Fills the framework core's start-up hook slots (app/StartupHooks.h) with the
// services of this library. The client calls Install once at start-up, before
// the application object starts. Main thread only.

struct AssetsHooks {
    static void Install();
};
