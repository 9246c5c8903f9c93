#pragma once
// Installs the UI framework at start-up: registers the window host the
// status machine uses and fills the start-up steps of input, UI and
// localisation. The client calls it once. Main thread only.

struct UiSetup {
    static void Install();
};
