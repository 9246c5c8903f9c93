#pragma once
// Multicast callback with identity equality.
//
// An entry is equal to another when it is the same member function on the same
// object, the same free function, or (for lambdas) bound with the same token.
// Add appends; Remove takes out the last occurrence of an equal entry sequence;
// Invoke walks a snapshot of the entries in add order, so entries added or
// removed during a call take effect from the next call. A delegate is a value:
// copies share the immutable entry list.
//
// Main thread only unless the owner says otherwise.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

// What makes two callback entries the same callback.
struct DelegateIdentity {
    const void* target = nullptr;                  // object, token or null
    std::array<unsigned char, 2 * sizeof(void*)> method{};  // member or function pointer bytes
    const std::type_info* methodType = nullptr;    // type of the pointer in `method`
    long tag = 0;                                  // extra discriminator for tokens

    bool operator==(const DelegateIdentity& o) const {
        if (target != o.target || tag != o.tag || method != o.method) return false;
        if (methodType == o.methodType) return true;
        return methodType && o.methodType && *methodType == *o.methodType;
    }
};

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    using Function = std::function<R(A...)>;

    struct Entry {
        Function fn;
        DelegateIdentity id;
    };

    Delegate() = default;

    // A free function.
    Delegate(R (*f)(A...)) {  // NOLINT: implicit, so a function converts to a delegate
        if (f) append(Entry{Function(f), identityOf(nullptr, f)});
    }

    // A member function on an object.
    template <class T>
    static Delegate Bind(T* obj, R (T::*m)(A...)) {
        Delegate d;
        d.append(Entry{[obj, m](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); },
                       identityOf(obj, m)});
        return d;
    }
    template <class T>
    static Delegate Bind(const T* obj, R (T::*m)(A...) const) {
        Delegate d;
        d.append(Entry{[obj, m](A... a) -> R { return (obj->*m)(std::forward<A>(a)...); },
                       identityOf(obj, m)});
        return d;
    }
    // Any callable, identified by an explicit token (and optional tag).
    template <class F>
    static Delegate Bind(const void* token, F&& f, long tag = 0) {
        Delegate d;
        DelegateIdentity id;
        id.target = token;
        id.tag = tag;
        d.append(Entry{Function(std::forward<F>(f)), id});
        return d;
    }

    // Appends every entry of `other`.
    void Add(const Delegate& other) {
        if (!other.m_entries || other.m_entries->empty()) return;
        auto next = std::make_shared<std::vector<Entry>>();
        if (m_entries) *next = *m_entries;
        next->insert(next->end(), other.m_entries->begin(), other.m_entries->end());
        m_entries = std::move(next);
    }
    template <class T>
    void Add(T* obj, R (T::*m)(A...)) { Add(Bind(obj, m)); }
    void Add(R (*f)(A...)) { Add(Delegate(f)); }
    template <class F>
    void Add(const void* token, F&& f, long tag = 0) { Add(Bind(token, std::forward<F>(f), tag)); }

    // Removes the last occurrence of `other`'s entry sequence; nothing when absent.
    void Remove(const Delegate& other) {
        if (!m_entries || !other.m_entries || other.m_entries->empty()) return;
        const auto& mine = *m_entries;
        const auto& theirs = *other.m_entries;
        if (theirs.size() > mine.size()) return;
        for (size_t start = mine.size() - theirs.size() + 1; start-- > 0;) {
            bool match = true;
            for (size_t i = 0; i < theirs.size(); ++i) {
                if (!(mine[start + i].id == theirs[i].id)) { match = false; break; }
            }
            if (!match) continue;
            auto next = std::make_shared<std::vector<Entry>>();
            next->reserve(mine.size() - theirs.size());
            next->insert(next->end(), mine.begin(), mine.begin() + start);
            next->insert(next->end(), mine.begin() + start + theirs.size(), mine.end());
            m_entries = next->empty() ? nullptr : std::move(next);
            return;
        }
    }
    template <class T>
    void Remove(T* obj, R (T::*m)(A...)) { Remove(Bind(obj, m)); }
    void Remove(R (*f)(A...)) { Remove(Delegate(f)); }
    void Remove(const void* token, long tag = 0) {
        Delegate d;
        DelegateIdentity id;
        id.target = token;
        id.tag = tag;
        d.append(Entry{Function(), id});
        Remove(d);
    }

    void Clear() { m_entries.reset(); }
    bool IsEmpty() const { return !m_entries || m_entries->empty(); }
    explicit operator bool() const { return !IsEmpty(); }
    size_t Count() const { return m_entries ? m_entries->size() : 0; }

    // Calls every entry of a snapshot in add order; an exception stops the walk and
    // propagates. Returns the last entry's result (a default value when empty).
    R Invoke(A... args) const {
        auto snapshot = m_entries;
        if constexpr (std::is_void_v<R>) {
            if (!snapshot) return;
            for (const auto& e : *snapshot) e.fn(args...);
        } else {
            R result{};
            if (!snapshot) return result;
            for (const auto& e : *snapshot) result = e.fn(args...);
            return result;
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

    // One single-entry delegate per entry, in add order.
    std::vector<Delegate> GetInvocationList() const {
        std::vector<Delegate> out;
        if (!m_entries) return out;
        out.reserve(m_entries->size());
        for (const auto& e : *m_entries) {
            Delegate d;
            d.append(e);
            out.push_back(std::move(d));
        }
        return out;
    }

    // Equal when both hold equal entries in the same order.
    bool operator==(const Delegate& o) const {
        size_t n = Count();
        if (n != o.Count()) return false;
        for (size_t i = 0; i < n; ++i)
            if (!((*m_entries)[i].id == (*o.m_entries)[i].id)) return false;
        return true;
    }

    // Stable description for log lines.
    std::string ToString() const { return "Delegate(" + std::to_string(Count()) + ")"; }

private:
    void append(Entry e) {
        auto next = std::make_shared<std::vector<Entry>>();
        if (m_entries) *next = *m_entries;
        next->push_back(std::move(e));
        m_entries = std::move(next);
    }

    template <class P>
    static DelegateIdentity identityOf(const void* target, P p) {
        static_assert(sizeof(P) <= 2 * sizeof(void*), "pointer too large");
        DelegateIdentity id;
        id.target = target;
        std::memcpy(id.method.data(), &p, sizeof(P));
        id.methodType = &typeid(P);
        return id;
    }

    std::shared_ptr<const std::vector<Entry>> m_entries;
};

}  // namespace engine
