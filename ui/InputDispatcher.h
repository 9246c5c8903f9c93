#pragma once
// The dispatchers of the input bus: one per event class. A dispatcher calls
// the handlers registered under the event's key, then its any-event handlers,
// then its every-event hook; each of the three is guarded on its own, and a
// throwing handler ends its multicast for that event. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "app/ClassName.h"
#include "engine/Delegate.h"
#include "engine/GuardedCall.h"
#include "ui/IInputEventBase.h"

// The every-event hook: (event name, event).
using InputEventCallBack = engine::Delegate<void(const std::string& eventName, IInputEventBase& e)>;
// A typed handler; InputEventHandle<IInputEventBase> is the untyped form.
template <class T>
using InputEventHandle = engine::Delegate<void(T& e)>;

class IInputDispatcher {
public:
    // A copy of the manager's hook at creation, plus what was added here.
    InputEventCallBack m_OnAllEventDispatch;

    virtual ~IInputDispatcher() = default;
    virtual void AddListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& handle) = 0;
    virtual void RemoveListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& handle) = 0;
    virtual void Dispatch(IInputEventBase& e) = 0;

    void AllEventDispatch(const std::string& eventName, IInputEventBase& e);

    // The dispatcher makers of the registered event classes, by C++ type.
    using Maker = std::unique_ptr<IInputDispatcher> (*)();
    static std::map<std::type_index, Maker>& Makers();
};

template <class T>
class InputDispatcher : public IInputDispatcher {
public:
    std::map<std::string, InputEventHandle<T>> m_Listeners;
    // Called for every event of the class, whatever its key.
    InputEventHandle<T> OnEventDispatch;
    // Untyped handler -> the typed wrapper made for it.
    std::vector<std::pair<InputEventHandle<IInputEventBase>, InputEventHandle<T>>> m_ListenerHash;
    // The key of the event being dispatched.
    std::string m_eventKey;

    void AddListener(const std::string& eventKey, const InputEventHandle<T>& handle) {
        auto it = m_Listeners.find(eventKey);
        if (it != m_Listeners.end())
            it->second.Add(handle);
        else
            m_Listeners.emplace(eventKey, handle);
    }
    void RemoveListener(const std::string& eventKey, const InputEventHandle<T>& handle) {
        auto it = m_Listeners.find(eventKey);
        if (it != m_Listeners.end()) it->second.Remove(handle);
    }

    void AddListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& handle) override {
        for (const auto& entry : m_ListenerHash)
            if (entry.first == handle)
                throw std::invalid_argument("An item with the same key has already been added. Key: " + eventKey);
        // Each wrapper is its own entry (this dispatcher and a serial number).
        InputEventHandle<T> wrapper =
            InputEventHandle<T>::Bind(this, [handle](T& e) { handle.Invoke(e); }, ++m_wrapperSerial);
        m_ListenerHash.emplace_back(handle, wrapper);
        AddListener(eventKey, wrapper);
    }
    void RemoveListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& handle) override {
        for (auto it = m_ListenerHash.begin(); it != m_ListenerHash.end(); ++it) {
            if (!(it->first == handle)) continue;
            InputEventHandle<T> wrapper = it->second;
            m_ListenerHash.erase(it);
            RemoveListener(eventKey, wrapper);
            return;
        }
        throw std::runtime_error("RemoveListener Exception: dont find Listener Hash ! eventKey: ->" + eventKey + "<-");
    }

    void Dispatch(IInputEventBase& e) override { DispatchTyped(dynamic_cast<T&>(e)); }

    void DispatchTyped(T& e) {
        const std::string key = e.EventKey();
        m_eventKey = key;
        if (auto it = m_Listeners.find(key); it != m_Listeners.end()) {
            InputEventHandle<T> handlers = it->second;  // a handler may change the map
            DispatchSingleEvent(e, handlers);
        }
        DispatchSingleEvent(e, OnEventDispatch);
        AllEventDispatch(key, e);
    }

    void DispatchSingleEvent(T& e, const InputEventHandle<T>& handle) {
        if (handle.IsEmpty()) return;
        engine::GuardedCall([&] { handle.Invoke(e); },
                            "DispatchSingleEvent Name: " + ClassNameOf<T>() + " key: " + e.EventKey() + " Exception: ");
    }

private:
    long m_wrapperSerial = 0;
};

// Registers an input event class with the type registry and makes its
// dispatcher creatable by class name.
#define MUSEUM_REGISTER_INPUT_EVENT(T, Base)                                                       \
    MUSEUM_REGISTER_TYPE(T, Base);                                                                 \
    static const bool MUSEUM_REG_CAT(s_inputEventMaker_, __LINE__) = [] {                          \
        ::IInputDispatcher::Makers()[std::type_index(typeid(T))] =                                 \
            []() -> std::unique_ptr<::IInputDispatcher> { return std::make_unique<::InputDispatcher<T>>(); }; \
        return true;                                                                               \
    }()
