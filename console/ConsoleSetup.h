#pragma once
// The installer of this library: fills the start-up slots that the developer
// tools provide (the log switch, the on-screen console and the developer
// launch). The client calls it once at start-up, before the application
// object starts. Main thread only.

struct ConsoleSetup {
    static void Install();
};
