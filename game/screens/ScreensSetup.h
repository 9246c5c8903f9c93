#pragma once
// The installer of this library: registers the screens' services for the game
// model (IScreenServices). The client calls it once at start-up. Main thread
// only.

struct ScreensSetup {
    static void Install();
};
