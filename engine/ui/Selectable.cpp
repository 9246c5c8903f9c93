/*
 * Turns pointer, selection and enable events into one state per widget and paints it on a target
 * graphic. The event handlers only change flags and then call Refresh, which works the state out
 * afresh, so the state itself is never stored. Refresh then applies it as a tint or as a swapped
 * sprite. Awake resolves the target from its path; until a target exists, the flags are still kept
 * but nothing is painted.
 */
#include "engine/ui/Selectable.h"

#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIValues.h"

namespace engine {

// These numbers repeat the enum values in the header, so the two lists have to change together.
MUSEUM_REGISTER_ENUM(engine::Transition, {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}, {"Animation", 3}});
MUSEUM_REGISTER_ENUM(engine::SelectionState,
                     {{"Normal", 0}, {"Highlighted", 1}, {"Pressed", 2}, {"Selected", 3}, {"Disabled", 4}});
MUSEUM_REGISTER_TYPE(engine::ColorBlock, void);
MUSEUM_REGISTER_FIELDS(ColorBlock, m_normalColor, m_highlightedColor, m_pressedColor, m_selectedColor,
                       m_disabledColor, m_colorMultiplier, m_fadeDuration);
MUSEUM_REGISTER_TYPE(engine::SpriteState, void);
MUSEUM_REGISTER_FIELDS(SpriteState, m_highlightedSprite, m_pressedSprite, m_selectedSprite, m_disabledSprite);
MUSEUM_REGISTER_TYPE(engine::Selectable, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(Selectable, m_interactable, m_transition, m_colors, m_spriteState, m_targetGraphic);
MUSEUM_REGISTER_TYPE(engine::Button, engine::Selectable);

void Selectable::Awake() {
    Transform* t = m_targetGraphic.empty() ? transform() : ResolvePath(transform(), m_targetGraphic);
    if (t) m_target = Ref<Graphic>(t->gameObject()->GetComponent<Graphic>());
    Refresh();
}

void Selectable::OnDisable() {
    // A press or hover from before the disable must not show when the widget is enabled again.
    // m_selected stays, as only OnDeselect ends a selection.
    m_pointerDown = m_pointerInside = false;
    Refresh();
}

Graphic* Selectable::targetGraphic() const { return m_target.get(); }

void Selectable::SetTargetGraphic(Graphic* g) {
    m_target = Ref<Graphic>(g);
    // Makes the next sprite swap read the normal sprite from the new image instead of putting the
    // old image's sprite on it.
    m_spriteKept = false;
    Refresh();
}

void Selectable::SetInteractable(bool on) {
    if (m_interactable == on) return;
    m_interactable = on;
    // Only the press is dropped. The hover flag stays, so a widget switched on again under the
    // pointer shows as highlighted.
    if (!on) m_pointerDown = false;
    Refresh();
}

bool Selectable::IsInteractable() const {
    // Worked out on every call, so a group change counts at once for input, while the painted look
    // follows at the next Refresh.
    return m_interactable && isActiveAndEnabled() && CanvasGroup::GroupsInteractable(transform());
}

// The order of the tests is the priority: a widget both selected and hovered shows Selected, and a
// press outranks both, even after the pointer has left.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_pointerDown) return SelectionState::Pressed;
    if (m_selected) return SelectionState::Selected;
    if (m_pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Refresh() {
    Graphic* g = m_target.get();
    // Made in code, the graphic may have been added after this component.
    if (!g && m_targetGraphic.empty() && gameObject()) {
        g = GetComponent<Graphic>();
        m_target = Ref<Graphic>(g);
    }
    if (!g) return;
    const SelectionState s = currentSelectionState();
    if (m_transition == Transition::ColorTint) {
        Color c = m_colors.m_normalColor;
        switch (s) {
            case SelectionState::Highlighted: c = m_colors.m_highlightedColor; break;
            case SelectionState::Pressed: c = m_colors.m_pressedColor; break;
            case SelectionState::Selected: c = m_colors.m_selectedColor; break;
            case SelectionState::Disabled: c = m_colors.m_disabledColor; break;
            case SelectionState::Normal: break;
        }
        const float m = m_colors.m_colorMultiplier;
        // The multiplier scales alpha too and nothing is clamped here: a multiplier of 2 turns the
        // default disabled alpha of 0.5019608 into about 1.004.
        g->SetTint({c.r * m, c.g * m, c.b * m, c.a * m});
    } else {
        // Clears a tint left over from ColorTint when the transition is changed.
        g->SetTint(Color::white());
    }
    if (auto* image = dynamic_cast<Image*>(g); image && m_transition == Transition::SpriteSwap) {
        // The image's own sprite is saved once, before the first swap overwrites it; reading it
        // again later could take a pressed sprite for the normal one.
        if (!m_spriteKept) {
            m_normalSprite = image->sprite();
            m_spriteKept = true;
        }
        const std::string* sprite = &m_normalSprite;
        switch (s) {
            case SelectionState::Highlighted: sprite = &m_spriteState.m_highlightedSprite; break;
            case SelectionState::Pressed: sprite = &m_spriteState.m_pressedSprite; break;
            case SelectionState::Selected: sprite = &m_spriteState.m_selectedSprite; break;
            case SelectionState::Disabled: sprite = &m_spriteState.m_disabledSprite; break;
            case SelectionState::Normal: break;
        }
        image->m_sprite = sprite->empty() ? m_normalSprite : *sprite;
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    m_pointerDown = true;
    Refresh();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Interactability is not tested here, so a press still ends if the widget was blocked between
    // down and up.
    if (e.button != InputButton::Left) return;
    m_pointerDown = false;
    Refresh();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_pointerInside = true;
    Refresh();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_pointerInside = false;
    Refresh();
}

void Selectable::OnSelect() {
    m_selected = true;
    Refresh();
}

void Selectable::OnDeselect() {
    m_selected = false;
    Refresh();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
