#pragma once
// Fills the game model's screen hook slots from the screens' services. The
// client calls it once at start-up. Main thread only.

struct ScreensHooks {
    static void Install();
};
