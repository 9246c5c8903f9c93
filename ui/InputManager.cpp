/*
 * Serves the input bus by class name: the name is looked up in s_dispatcher, and a missing
 * dispatcher is created through the maker registered for that class. Dispatching, adding and
 * removing by name go through GetDispatcher, so each of them may create a dispatcher or throw for
 * an unsuitable name. The map owns the dispatchers, so a returned raw pointer lasts until
 * RemoveDispatcher or ResetForTests drops its entry.
 */
#include "ui/InputManager.h"

#include <stdexcept>

#include "engine/TypeRegistry.h"
#include "ui/InputOperationEventProxy.h"

void InputManager::Init() { InputOperationEventProxy::Init(); }

void InputManager::Dispatch(const std::string& dispatcherName, IInputEventBase& e) {
    GetDispatcher(dispatcherName)->Dispatch(e);
}

void InputManager::AddListener(const std::string& dispatcherName, const std::string& eventKey,
                               const InputEventHandle<IInputEventBase>& handle) {
    GetDispatcher(dispatcherName)->AddListener(eventKey, handle);
}

// The handle must equal one added to this dispatcher before; otherwise the dispatcher throws
// std::runtime_error, even when this very call created it.
void InputManager::RemoveListener(const std::string& dispatcherName, const std::string& eventKey,
                                  const InputEventHandle<IInputEventBase>& handle) {
    GetDispatcher(dispatcherName)->RemoveListener(eventKey, handle);
}

void InputManager::AddAllEventListener(const std::string& dispatcherName, const InputEventCallBack& hook) {
    GetDispatcher(dispatcherName)->m_OnAllEventDispatch.Add(hook);
}

void InputManager::RemoveAllEventListener(const std::string& dispatcherName, const InputEventCallBack& hook) {
    GetDispatcher(dispatcherName)->m_OnAllEventDispatch.Remove(hook);
}

IInputDispatcher* InputManager::GetDispatcher(const std::string& dispatcherName) {
    auto it = s_dispatcher.find(dispatcherName);
    if (it != s_dispatcher.end()) return it->second.get();
    return LoadDispatcher(dispatcherName);
}

IInputDispatcher* InputManager::LoadDispatcher(const std::string& eventClassName) {
    if (s_dispatcher.contains(eventClassName)) throw std::runtime_error(eventClassName + " Dispatcher has exist!");
    const engine::TypeInfo* type = engine::TypeRegistry::Find(eventClassName);
    if (!type) throw std::runtime_error(eventClassName + " is not dont have class!");
    if (engine::TypeRegistry::IsDerived(type, engine::TypeRegistry::Of<IInputDispatcher>()))
        throw std::runtime_error(eventClassName + " is a dispatcher class, not an input event class!");
    // Being in the type registry is not enough: creation needs a maker entry for the C++ type,
    // which MUSEUM_REGISTER_INPUT_EVENT adds.
    auto maker = IInputDispatcher::Makers().find(type->type);
    if (maker == IInputDispatcher::Makers().end())
        throw std::runtime_error(eventClassName + " is not an input event class!");
    std::unique_ptr<IInputDispatcher> d = maker->second();
    // The hook is copied, so a later SetOnEveryEventDispatch reaches dispatchers created
    // afterwards but not this one.
    d->m_OnAllEventDispatch = s_OnEventDispatch;
    IInputDispatcher* raw = d.get();
    s_dispatcher[eventClassName] = std::move(d);
    return raw;
}

void InputManager::RemoveDispatcher(const std::string& dispatcherName) { s_dispatcher.erase(dispatcherName); }

void InputManager::ResetForTests() {
    s_dispatcher.clear();
    s_OnEventDispatch.Clear();
}
