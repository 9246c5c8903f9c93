#pragma once
// The hidden runtime behaviour, kept across scene loads: static code starts
// its resumable per-frame routines on BehaviourRuntime::Instance() and may
// use the per-frame callback slots below. No relayed call is guarded. Main
// thread only.

#include "app/BehaviourSingleton.h"
#include "app/CallBack.h"

class BehaviourRuntime : public BehaviourSingleton<BehaviourRuntime> {
public:
    CallBack<> OnUpdate;
    // After OnUpdate, with the scaled frame time in seconds.
    CallBack<float> OnUpdateExpend;
    CallBack<> OnFixedUpdate;
    CallBack<> OnLateUpdate;
    CallBack<> OnGUIUpdate;
    CallBack<> OnDrawGizmosUpdate;
    CallBack<> OnApplicationExit;

    // Keeps the object alive across scene loads.
    void Init() override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnDrawGizmos() override;
    void OnApplicationQuit() override;
};
