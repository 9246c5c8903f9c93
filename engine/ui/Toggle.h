#pragma once
// Toggle and toggle group. A click on an interactable toggle flips it; in a
// group that does not allow switching off, a click on the toggle that is on
// keeps it on, and turning one on turns the group's others off (each of them
// notifies). The checkmark graphic is shown at full renderer alpha when on
// and at zero when off. Main thread only.
//
// Template values: Toggle "m_isOn", "m_graphic" (path of the checkmark),
// "m_group" (path of the object with the ToggleGroup, ".." allowed), plus
// the selectable's; ToggleGroup "m_allowSwitchOff".

#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool m_isOn = true;
    std::string m_graphic;
    std::string m_group;

    UIEvent<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    // Sets the state; notifies onValueChanged when it changes.
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return m_groupRef.get(); }
    void SetGroup(ToggleGroup* g);
    Graphic* graphic() const { return m_checkmark.get(); }

    void OnPointerClick(PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowCheckmark();
    Ref<ToggleGroup> m_groupRef;
    Ref<Graphic> m_checkmark;
};

class ToggleGroup : public UIBehaviour {
public:
    bool m_allowSwitchOff = false;

    bool allowSwitchOff() const { return m_allowSwitchOff; }
    void SetAllowSwitchOff(bool on) { m_allowSwitchOff = on; }
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // With switching off allowed: every toggle off.
    void SetAllTogglesOff(bool notify = true);
    std::vector<Toggle*> toggles() const;

private:
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine
