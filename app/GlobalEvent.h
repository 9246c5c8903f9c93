#pragma once
// The framework's process-wide event bus with three key spaces: enumeration
// values (value and type together), texts, and types. Each key has persistent
// handlers and one-shot handlers dropped after the next dispatch. Dispatch is
// synchronous, in registration order; handler exceptions are caught and
// logged. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "app/CallBack.h"
#include "engine/GuardedCall.h"

using EventHandle = engine::Delegate<void(const ObjectArray& args)>;

template <class T>
using EventHandleT = engine::Delegate<void(const T& e, const ObjectArray& args)>;

class GlobalEvent {
public:
    // An enumeration key: the value together with its type.
    struct EnumKey {
        std::type_index type;
        int64_t value;
        bool operator<(const EnumKey& o) const {
            return type < o.type || (type == o.type && value < o.value);
        }
    };

    class EventDispatcher {
    public:
        virtual ~EventDispatcher() = default;
    };

    template <class T>
    class EventDispatcherT : public EventDispatcher {
    public:
        EventHandleT<T> m_CallBack;
        // Invokes m_CallBack; an exception is logged and ends this call.
        void Call(const T& e, const ObjectArray& args);
    };

    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    static void AddEvent(E type, const EventHandle& handle, bool isUseOnce = false) {
        AddEnumEvent(Key(type), handle, isUseOnce);
    }
    static void AddEvent(const std::string& eventKey, const EventHandle& handle, bool isUseOnce = false);

    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    static void RemoveEvent(E type, const EventHandle& handle) { RemoveEnumEvent(Key(type), handle); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    static void RemoveEvent(E type) { RemoveEnumKey(Key(type)); }
    static void RemoveEvent(const std::string& eventKey, const EventHandle& handle);
    static void RemoveEvent(const std::string& eventKey);
    static void RemoveAllEvent();

    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    static void DispatchEvent(E type, const ObjectArray& args = {}) { DispatchEnumEvent(Key(type), args); }
    static void DispatchEvent(const std::string& eventKey, const ObjectArray& args = {});

    template <class T>
    static void AddTypeEvent(const EventHandleT<T>& handle, bool isUseOnce = false) {
        GetEventDispatcher<T>(isUseOnce).m_CallBack.Add(handle);
    }
    template <class T>
    static void RemoveTypeEvent(const EventHandleT<T>& handle, bool isUseOnce = false) {
        GetEventDispatcher<T>(isUseOnce).m_CallBack.Remove(handle);
    }
    template <class T>
    static void RemoveTypeEvent(bool isUseOnce = false) { GetEventDispatcher<T>(isUseOnce).m_CallBack.Clear(); }
    template <class T>
    static void DispatchTypeEvent(const T& e, const ObjectArray& args = {}) {
        GetEventDispatcher<T>(false).Call(e, args);
        auto& once = GetEventDispatcher<T>(true);
        once.Call(e, args);
        once.m_CallBack.Clear();
    }
    template <class T>
    static EventDispatcherT<T>& GetEventDispatcher(bool isOnce);

    template <class E>
    static EnumKey Key(E value) { return EnumKey{std::type_index(typeid(E)), static_cast<int64_t>(value)}; }

    // Enumeration-key operations behind the templates.
    static void AddEnumEvent(const EnumKey& key, const EventHandle& handle, bool isUseOnce);
    static void RemoveEnumEvent(const EnumKey& key, const EventHandle& handle);
    static void RemoveEnumKey(const EnumKey& key);
    static void DispatchEnumEvent(const EnumKey& key, const ObjectArray& args);

    // Empties all six maps, typed dispatchers included. For test isolation.
    static void ResetForTests();

private:
    static std::map<std::type_index, std::unique_ptr<EventDispatcher>>& TypeMap(bool isOnce);
};

template <class T>
void GlobalEvent::EventDispatcherT<T>::Call(const T& e, const ObjectArray& args) {
    if (m_CallBack.IsEmpty()) return;
    engine::GuardedCall([&] { m_CallBack.Invoke(e, args); });
}

template <class T>
GlobalEvent::EventDispatcherT<T>& GlobalEvent::GetEventDispatcher(bool isOnce) {
    auto& map = TypeMap(isOnce);
    auto& slot = map[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<EventDispatcherT<T>>();
    return static_cast<EventDispatcherT<T>&>(*slot);
}

// One enumeration-key registration, kept so that it can be undone.
struct EventHandRegisterInfo {
    GlobalEvent::EnumKey m_EventKey{std::type_index(typeid(void)), 0};
    EventHandle m_hande;
    void RemoveListener() { GlobalEvent::RemoveEnumEvent(m_EventKey, m_hande); }
};
