/*
 * Keeps a two-state widget and its checkmark in step, and lets a group hold several of them to one
 * choice. Awake turns the path fields into references, OnEnable joins the group and OnDisable
 * leaves it. The setters and clicks go through Set, which checks with the group whether the toggle
 * may go off, stores the state, updates the checkmark, has the group switch the others off and
 * then calls the listeners.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::Toggle, engine::Selectable);
MUSEUM_REGISTER_FIELDS(Toggle, m_isOn, m_graphic, m_group);
MUSEUM_REGISTER_TYPE(engine::ToggleGroup, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(ToggleGroup, m_allowSwitchOff);

void Toggle::Awake() {
    Selectable::Awake();
    if (!m_graphic.empty())
        if (Transform* t = ResolvePath(transform(), m_graphic))
            m_checkmark = Ref<Graphic>(t->gameObject()->GetComponent<Graphic>());
    // Resolved here because OnEnable registers through m_groupRef; an empty or unresolved path
    // leaves the toggle without a group.
    if (!m_group.empty())
        if (Transform* t = ResolvePath(transform(), m_group))
            m_groupRef = Ref<ToggleGroup>(t->gameObject()->GetComponent<ToggleGroup>());
    ShowCheckmark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = m_groupRef.get()) {
        g->RegisterToggle(this);
        // Silent: a toggle enabled while on switches the others off without calling their
        // listeners, so the last one enabled wins.
        if (m_isOn) g->NotifyToggleOn(this, false);
    }
    ShowCheckmark();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = m_groupRef.get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = m_groupRef.get()) g->UnregisterToggle(this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = m_groupRef.get()) old->UnregisterToggle(this);
    m_groupRef = Ref<ToggleGroup>(g);
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (m_isOn) g->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (m_isOn == on) return;
    ToggleGroup* g = m_groupRef.get();
    // The group keeps one toggle on unless switching off is allowed.
    if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff()) {
        bool otherOn = false;
        for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
        if (!otherOn) {
            // It stays on, and the change is still reported (as on).
            if (notify) onValueChanged.Invoke(m_isOn);
            return;
        }
    }
    // Stored before the group is told, so the others' listeners, which run ahead of this toggle's
    // own, already see it on.
    m_isOn = on;
    ShowCheckmark();
    if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::ShowCheckmark() {
    if (Graphic* c = m_checkmark.get()) c->SetCanvasRendererAlpha(m_isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (const auto& r : m_toggles)
        if (r.get() == t) return;
    m_toggles.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also drops entries whose toggle is gone, since their Ref yields null.
    m_toggles.erase(std::remove_if(m_toggles.begin(), m_toggles.end(),
                                   [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                    m_toggles.end());
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : m_toggles)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // toggles() returns a separate list, so a listener that registers or unregisters a toggle does
    // not disturb this loop. The field is written directly, which skips the keep-one-on check in
    // Set.
    for (Toggle* t : toggles())
        if (t != on && t->isOn()) {
            t->m_isOn = false;
            t->ShowCheckmark();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = m_allowSwitchOff;
    // Without this, Set would refuse the last one: with A and B on, A goes off because B is on,
    // then B finds no other and stays on.
    m_allowSwitchOff = true;
    for (Toggle* t : toggles()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    m_allowSwitchOff = allow;
}

}  // namespace engine
