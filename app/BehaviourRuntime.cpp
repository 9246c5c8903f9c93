/*
 * Relays engine notifications to the callback slots of the runtime object, passing over slots
 * without subscribers. Init keeps that object across scene loads, so subscriptions made once go on
 * working.
 */
#include "app/BehaviourRuntime.h"

#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(BehaviourRuntime, engine::Behaviour);

void BehaviourRuntime::Init() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void BehaviourRuntime::Update() {
    if (OnUpdate) OnUpdate.Invoke();
    // Comes second, so an exception from OnUpdate skips it for that frame.
    if (OnUpdateExpend) OnUpdateExpend.Invoke(engine::Time::deltaTime);
}

void BehaviourRuntime::FixedUpdate() {
    if (OnFixedUpdate) OnFixedUpdate.Invoke();
}

void BehaviourRuntime::LateUpdate() {
    if (OnLateUpdate) OnLateUpdate.Invoke();
}

void BehaviourRuntime::OnGUI() {
    if (OnGUIUpdate) OnGUIUpdate.Invoke();
}

void BehaviourRuntime::OnDrawGizmos() {
    if (OnDrawGizmosUpdate) OnDrawGizmosUpdate.Invoke();
}

void BehaviourRuntime::OnApplicationQuit() {
    if (OnApplicationExit) OnApplicationExit.Invoke();
}
