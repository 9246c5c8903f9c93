#pragma once
// The press of a list cell's button: the button turns non-interactable,
// scales to 0.8 over 0.05 s and back to 1 over 0.05 s, then `action` runs and
// the button turns interactable again. A button destroyed meanwhile runs
// nothing. Main thread only.

#include <functional>

namespace engine {
class Button;
}

struct CellButtonPress {
    // Actions run after the tween, before the button turns interactable.
    static void PressThenEnable(engine::Button* button, std::function<void()> action);
    // The button turns interactable again before the action runs.
    static void PressEnableThen(engine::Button* button, std::function<void()> action);
};
