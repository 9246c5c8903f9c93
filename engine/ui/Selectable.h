#pragma once
// Selectable widgets and the button. A selectable is interactable when its
// own switch is on, every canvas group above it allows interaction and it is
// active and enabled; a widget that is not interactable ignores the pointer
// (its graphics still take raycasts, so it still blocks what lies below).
// The transition shows the state at once: a colour tint on the target
// graphic, or a sprite swap on a target image. Main thread only.
//
// Template values: "m_interactable", "m_transition", "m_colors" (an object
// with "m_normalColor", "m_highlightedColor", "m_pressedColor",
// "m_selectedColor", "m_disabledColor", "m_colorMultiplier",
// "m_fadeDuration"), "m_spriteState" ("m_highlightedSprite",
// "m_pressedSprite", "m_selectedSprite", "m_disabledSprite"),
// "m_targetGraphic" (path from this object; empty: its own graphic).

#include <string>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

struct ColorBlock {
    Color m_normalColor = Color::white();
    Color m_highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color m_pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color m_selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color m_disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float m_colorMultiplier = 1;
    float m_fadeDuration = 0.1f;
};

struct SpriteState {
    std::string m_highlightedSprite;
    std::string m_pressedSprite;
    std::string m_selectedSprite;
    std::string m_disabledSprite;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool m_interactable = true;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    SpriteState m_spriteState;
    std::string m_targetGraphic;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    Transition transition() const { return m_transition; }
    void SetTransition(Transition t) { m_transition = t; Refresh(); }
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);
    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return m_pointerDown; }
    bool isPointerInside() const { return m_pointerInside; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void OnDisable() override;

protected:
    // Shows the current state through the transition.
    void Refresh();

private:
    Ref<Graphic> m_target;
    std::string m_normalSprite;
    bool m_spriteKept = false;
    bool m_pointerDown = false;
    bool m_pointerInside = false;
    bool m_selected = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Runs when a left click reaches an interactable button.
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
