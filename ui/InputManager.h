#pragma once
// The input bus: every input travels as an event object to the dispatcher of
// its event class (named after the class), which calls the handlers under the
// event's key, then the class's any-event handlers, then its every-event hook.
// Dispatchers are made on first use, by type or by class name (replay).
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "app/ClassName.h"
#include "ui/InputDispatcher.h"

class InputManager {
public:
    static inline std::map<std::string, std::unique_ptr<IInputDispatcher>> s_dispatcher;
    // The every-event hook copied into each dispatcher when it is created.
    static inline InputEventCallBack s_OnEventDispatch;

    static const InputEventCallBack& OnEveryEventDispatch() { return s_OnEventDispatch; }
    static void SetOnEveryEventDispatch(const InputEventCallBack& hook) { s_OnEventDispatch = hook; }

    // Starts the operation-event poller.
    static void Init();

    static void Dispatch(const std::string& dispatcherName, IInputEventBase& e);
    template <class T>
    static void Dispatch(T& e) {
        GetDispatcher<T>()->DispatchTyped(e);
    }

    static void AddListener(const std::string& dispatcherName, const std::string& eventKey,
                            const InputEventHandle<IInputEventBase>& handle);
    static void RemoveListener(const std::string& dispatcherName, const std::string& eventKey,
                               const InputEventHandle<IInputEventBase>& handle);
    template <class T>
    static void AddListener(const InputEventHandle<T>& handle) {
        AddListener<T>(ClassNameOf<T>(), handle);
    }
    template <class T>
    static void AddListener(const std::string& eventKey, const InputEventHandle<T>& handle) {
        GetDispatcher<T>()->AddListener(eventKey, handle);
    }
    template <class T>
    static void RemoveListener(const InputEventHandle<T>& handle) {
        RemoveListener<T>(ClassNameOf<T>(), handle);
    }
    template <class T>
    static void RemoveListener(const std::string& eventKey, const InputEventHandle<T>& handle) {
        GetDispatcher<T>()->RemoveListener(eventKey, handle);
    }

    template <class T>
    static void AddAllEventListener(const InputEventHandle<T>& handle) {
        GetDispatcher<T>()->OnEventDispatch.Add(handle);
    }
    template <class T>
    static void RemoveAllEventListener(const InputEventHandle<T>& handle) {
        GetDispatcher<T>()->OnEventDispatch.Remove(handle);
    }
    static void AddAllEventListener(const std::string& dispatcherName, const InputEventCallBack& hook);
    static void RemoveAllEventListener(const std::string& dispatcherName, const InputEventCallBack& hook);

    static IInputDispatcher* GetDispatcher(const std::string& dispatcherName);
    template <class T>
    static InputDispatcher<T>* GetDispatcher() {
        auto it = s_dispatcher.find(ClassNameOf<T>());
        if (it != s_dispatcher.end()) return static_cast<InputDispatcher<T>*>(it->second.get());
        return LoadDispatcher<T>();
    }

    // Creates and registers the dispatcher of the event class of that name.
    // Throws when one exists, the name is no class, or the class is no event
    // class.
    static IInputDispatcher* LoadDispatcher(const std::string& eventClassName);
    template <class T>
    static InputDispatcher<T>* LoadDispatcher() {
        const std::string name = ClassNameOf<T>();
        auto it = s_dispatcher.find(name);
        if (it != s_dispatcher.end()) return static_cast<InputDispatcher<T>*>(it->second.get());
        auto d = std::make_unique<InputDispatcher<T>>();
        d->m_OnAllEventDispatch = s_OnEventDispatch;
        auto* raw = d.get();
        s_dispatcher[name] = std::move(d);
        return raw;
    }

    static void RemoveDispatcher(const std::string& dispatcherName);
    template <class T>
    static void RemoveDispatcher() {
        RemoveDispatcher(ClassNameOf<T>());
    }
    template <class T>
    static void UnLoadDispatcher() {
        RemoveDispatcher(ClassNameOf<T>());
    }

    // Forgets every dispatcher and the hook (tests).
    static void ResetForTests();
};
