/*
 * Plays a button's press as two chained tweens, down and then back up, and runs the caller's
 * action when the second ends. Both public methods share Run and differ only in whether the button
 * is enabled before or after the action.
 */
#include "game/screens/CellButtonPress.h"

#include "assets/AnimSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {
constexpr float c_PressScale = 0.8f;
constexpr float c_PressSeconds = 0.05f;

void Run(engine::Button* button, std::function<void()> action, bool enableFirst) {
    // Without a button the action is dropped, not run.
    if (!button) return;
    button->SetInteractable(false);
    // The callbacks fire later, so they hold a Ref and check it each time instead of trusting the
    // raw pointer.
    engine::Ref<engine::Button> ref(button);
    engine::GameObject* go = button->gameObject();
    const engine::Vector3 pressed{c_PressScale, c_PressScale, c_PressScale};
    AnimSystem::Scale(go, std::nullopt, pressed, c_PressSeconds, InterpType::Default, false, RepeatType::Once, -1, 0,
                      [ref, action = std::move(action), enableFirst](const ObjectArray&) mutable {
                          engine::Button* b = ref.get();
                          if (!b) return;
                          AnimSystem::Scale(b->gameObject(), std::nullopt, engine::Vector3::one(), c_PressSeconds,
                                            InterpType::Default, false, RepeatType::Once, -1, 0,
                                            [ref, action = std::move(action), enableFirst](const ObjectArray&) {
                                                engine::Button* done = ref.get();
                                                if (!done) return;
                                                // Enabling first lets the action switch the button
                                                // off again and have that stick.
                                                if (enableFirst) done->SetInteractable(true);
                                                if (action) action();
                                                // The Ref is read again because the action may have
                                                // destroyed the button, for instance by rebuilding
                                                // its list.
                                                if (!enableFirst)
                                                    if (engine::Button* still = ref.get()) still->SetInteractable(true);
                                            });
                      });
}
}  // namespace

void CellButtonPress::PressThenEnable(engine::Button* button, std::function<void()> action) {
    Run(button, std::move(action), false);
}
void CellButtonPress::PressEnableThen(engine::Button* button, std::function<void()> action) {
    Run(button, std::move(action), true);
}
