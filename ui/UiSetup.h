#pragma once
// Installs the UI framework at start-up: registers the window host the
// status machine uses and the UI root UIBase's conversions use, fills the start-up steps of input, UI and
// localisation and the memory release's steps for hidden windows and
// language texts. The client calls it once. Main thread only.

struct UiSetup {
    static void Install();
};
