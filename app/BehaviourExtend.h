#pragma once
// A component whose per-frame calls come from BehaviourManager, lower
// callLevel first, instead of from the engine. It registers itself when
// enabled and unregisters when destroyed (disabling keeps it registered).
// Main thread only.

#include "engine/Object.h"

class BehaviourExtend : public engine::Behaviour {
public:
    // Lower values are called first; read when the component is registered.
    int callLevel = 1;

    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnGUIUpdate() {}

    void UpdateEx() { OnUpdate(); }
    void FixedUpdateEx() { OnFixedUpdate(); }
    void LateUpdateEx() { OnLateUpdate(); }
    void OnGUIEx() { OnGUIUpdate(); }

    void OnEnable() final;
    void OnDestroy() final;
};
