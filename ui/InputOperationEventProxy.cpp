/*
 * Hooks the polling of the creators into the application's frame update and forwards operation
 * events to the input bus while the proxies are active.
 */
#include "ui/InputOperationEventProxy.h"

#include "app/ApplicationManager.h"
#include "engine/GuardedCall.h"
#include "engine/TypeRegistry.h"
#include "ui/InputManager.h"

void InputOperationEventProxy::Init() {
    if (s_subscribed) return;
    s_subscribed = true;
    ApplicationManager::s_OnApplicationUpdate.Add(&InputOperationEventProxy::Update);
}

void InputOperationEventProxy::Update() {
    if (!IsActive()) return;
    // The copied shared pointers keep an unloaded creator alive until the loop ends; one loaded
    // meanwhile first runs on the next update.
    auto creators = s_creates;  // a creator may load or unload others
    engine::GuardedCall([&] {
        for (const auto& c : creators) c->EventTriggerLogic();
    });
}

void InputOperationEventProxy::DispatchInputOperationEvent(IInputEventBase& e, const std::string& dispatcherName) {
    if (!IsActive()) return;
    InputManager::Dispatch(dispatcherName, e);
}

void InputOperationEventProxy::ResetForTests() {
    if (s_subscribed) ApplicationManager::s_OnApplicationUpdate.Remove(&InputOperationEventProxy::Update);
    s_subscribed = false;
    s_creates.clear();
}

// Registers the type alone, without a dispatcher maker.
MUSEUM_REGISTER_TYPE(IInputOperationEventBase, IInputEventBase);
