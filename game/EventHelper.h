#pragma once
// The game's event bus: event name -> one typed multicast listener list.
//
// All listeners under one name share one listener type, the type of the first
// one added; a listener of another type is refused with an exception. Emit
// calls the list only when the call's argument types are exactly the
// listener's (int and int64_t are different types). Listeners are not guarded:
// an exception from one ends the emission and reaches the caller of Emit.
// Listeners added or removed during an emission apply from the next one.
//
// Argument conventions (so that a listener and its emitters agree on a type):
// - plain value types: int, int64_t, uint32_t, float, bool, std::string;
//   a string literal emitted is a std::string;
// - server messages travel as a pointer to the message class (ExcavateProtocol*),
//   valid for the duration of the emission only;
// - records (RelicData, TaskData) travel by value.
//
// The game's events are declared as typed keys in game/GameEvents.h; the
// overloads that take a key check the listener and argument types at compile
// time. The name overloads serve names known only at run time (server
// message ids) and the bus's own checks.
//
// Main thread only; no locks.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Delegate.h"
#include "game/GameEvents.h"

// Listener types of the bus, one per arity (0 to 5 arguments).
template <class... T>
using Callback = engine::Delegate<void(T...)>;

namespace eventhelper_detail {
// The listener argument type for an emitted value: decayed; texts are std::string.
template <class A>
struct ArgOf {
    using type = std::decay_t<A>;
};
template <>
struct ArgOf<const char*> {
    using type = std::string;
};
template <>
struct ArgOf<char*> {
    using type = std::string;
};
template <class A>
using ArgOf_t = typename ArgOf<std::decay_t<A>>::type;

// Readable name of one argument type, for the error texts.
std::string TypeName(const std::type_info& type);
template <class T>
std::string TypeNameOf() {
    if constexpr (std::is_pointer_v<T>) {
        return TypeNameOf<std::remove_cv_t<std::remove_pointer_t<T>>>() + "*";
    } else {
        return TypeName(typeid(T));
    }
}
}  // namespace eventhelper_detail

class EventHelper {
public:
    // One name's listener list with its listener type.
    class ListenerList {
    public:
        virtual ~ListenerList() = default;
        virtual const std::type_info& ListenerType() const = 0;
        virtual std::string ListenerTypeName() const = 0;
        virtual bool IsEmpty() const = 0;
    };

    template <class... T>
    class TypedListenerList final : public ListenerList {
    public:
        explicit TypedListenerList(Callback<T...> list) : m_List(std::move(list)) {}
        const std::type_info& ListenerType() const override { return typeid(Callback<T...>); }
        std::string ListenerTypeName() const override { return CallbackTypeName<T...>(); }
        bool IsEmpty() const override { return m_List.IsEmpty(); }
        Callback<T...> m_List;
    };

    // Name -> list; a null list is an entry whose list is empty (RegisteEvent
    // alone). Never cleared as a whole.
    static std::map<std::string, std::shared_ptr<const ListenerList>> m_EventMap;

    // "Callback<int, string>" and the like.
    template <class... T>
    static std::string CallbackTypeName() {
        std::string name = "Callback";
        if constexpr (sizeof...(T) > 0) {
            std::vector<std::string> parts{eventhelper_detail::TypeNameOf<T>()...};
            name += "<";
            for (size_t i = 0; i < parts.size(); ++i) name += (i ? ", " : "") + parts[i];
            name += ">";
        }
        return name;
    }

    // The type check that On runs first: creates the entry when missing; throws
    // "try to add a wrong type for delegate ..." when the stored list is not
    // empty and of another type.
    template <class... T>
    static void RegisteEvent(const std::string& type, const Callback<T...>& /*listener*/) {
        auto it = m_EventMap.find(type);
        if (it == m_EventMap.end()) {
            m_EventMap.emplace(type, nullptr);
            return;
        }
        const auto& list = it->second;
        if (list && !list->IsEmpty() && list->ListenerType() != typeid(Callback<T...>))
            ThrowWrongAdd(type, list->ListenerTypeName(), CallbackTypeName<T...>());
    }

    // Appends the listener (once per call, duplicates included).
    template <class... T>
    static void On(const std::string& type, const Callback<T...>& listener) {
        RegisteEvent(type, listener);
        Callback<T...> next;
        if (const auto* typed = Typed<T...>(m_EventMap[type])) next = typed->m_List;
        next.Add(listener);
        m_EventMap[type] = std::make_shared<const TypedListenerList<T...>>(std::move(next));
    }
    // Member-function and free-function shorthands.
    template <class C, class... T>
    static void On(const std::string& type, C* target, void (C::*method)(T...)) {
        On(type, Callback<T...>::Bind(target, method));
    }
    template <class C, class... T>
    static void On(const std::string& type, const C* target, void (C::*method)(T...) const) {
        On(type, Callback<T...>::Bind(target, method));
    }
    template <class... T>
    static void On(const std::string& type, void (*function)(T...)) {
        On(type, Callback<T...>(function));
    }

    // The same through a typed key: the listener must take the key's types.
    template <class... T>
    static void On(const GameEvent<T...>& key, const Callback<T...>& listener) {
        On(std::string(key.text), listener);
    }
    template <class C, class... T>
    static void On(const GameEvent<T...>& key, C* target, void (C::*method)(T...)) {
        On(std::string(key.text), Callback<T...>::Bind(target, method));
    }
    template <class C, class... T>
    static void On(const GameEvent<T...>& key, const C* target, void (C::*method)(T...) const) {
        On(std::string(key.text), Callback<T...>::Bind(target, method));
    }

    // Removes the last equal listener, then drops the name if its list is empty.
    // A stored list of another listener type throws std::bad_cast.
    template <class... T>
    static void Off(const std::string& type, const Callback<T...>& listener) {
        auto it = m_EventMap.find(type);
        if (it == m_EventMap.end()) return;
        Callback<T...> next;
        if (it->second) {
            if (it->second->ListenerType() != typeid(Callback<T...>)) throw std::bad_cast();
            next = static_cast<const TypedListenerList<T...>&>(*it->second).m_List;
        }
        next.Remove(listener);
        it->second = next.IsEmpty() ? nullptr : std::make_shared<const TypedListenerList<T...>>(std::move(next));
        ClearEventByType(type);
    }
    template <class C, class... T>
    static void Off(const std::string& type, C* target, void (C::*method)(T...)) {
        Off(type, Callback<T...>::Bind(target, method));
    }
    template <class C, class... T>
    static void Off(const std::string& type, const C* target, void (C::*method)(T...) const) {
        Off(type, Callback<T...>::Bind(target, method));
    }
    template <class... T>
    static void Off(const std::string& type, void (*function)(T...)) {
        Off(type, Callback<T...>(function));
    }

    template <class... T>
    static void Off(const GameEvent<T...>& key, const Callback<T...>& listener) {
        Off(std::string(key.text), listener);
    }
    template <class C, class... T>
    static void Off(const GameEvent<T...>& key, C* target, void (C::*method)(T...)) {
        Off(std::string(key.text), Callback<T...>::Bind(target, method));
    }
    template <class C, class... T>
    static void Off(const GameEvent<T...>& key, const C* target, void (C::*method)(T...) const) {
        Off(std::string(key.text), Callback<T...>::Bind(target, method));
    }

    // Calls every listener of `type` in order when their type is Callback<A...>
    // (arguments decayed, texts as std::string); nothing when nobody listens;
    // throws "event error：event ... has a deffrent type delegate" otherwise.
    // The listener type can be named explicitly: Emit<int64_t>("update_gold", 5).
    template <class... A>
    static void Emit(const std::string& type, const A&... args) {
        Raise<eventhelper_detail::ArgOf_t<A>...>(type, args...);
    }
    // The same through a typed key: the arguments convert to the key's types.
    template <class... T>
    static void Emit(const GameEvent<T...>& key, const std::type_identity_t<T>&... args) {
        Raise<T...>(key.text, args...);
    }

    static bool HasEventListener(const std::string& type);
    // Removes the name only when its list is empty.
    static void ClearEventByType(const std::string& type);

private:
    template <class... T, class... A>
    static void Raise(const std::string& type, const A&... args) {
        auto it = m_EventMap.find(type);
        if (it == m_EventMap.end()) return;
        const auto* typed = Typed<T...>(it->second);
        if (!typed || typed->IsEmpty()) ThrowWrongEmit(type);
        // Invoke walks a snapshot that outlives the list object, so listeners
        // may replace or drop this name's list meanwhile.
        typed->m_List.Invoke(args...);
    }
    template <class... T>
    static const TypedListenerList<T...>* Typed(const std::shared_ptr<const ListenerList>& list) {
        if (!list || list->ListenerType() != typeid(Callback<T...>)) return nullptr;
        return static_cast<const TypedListenerList<T...>*>(list.get());
    }
    [[noreturn]] static void ThrowWrongAdd(const std::string& type, const std::string& stored,
                                           const std::string& added);
    [[noreturn]] static void ThrowWrongEmit(const std::string& type);
};
