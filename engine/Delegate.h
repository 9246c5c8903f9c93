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
// The snapshot costs no reference count: each thread keeps a stack of the
// entry lists being invoked, and a list that a delegate lets go of while it is
// on that stack is parked until the outermost call on the thread returns.
// Member and free-function entries are called through a plain function
// pointer on the stored target and pointer bytes (no std::function); a
// non-virtual member is called straight on its object, from the member
// pointer's words (x86-64). A delegate of one such entry keeps its call
// inline and calls it without reaching its list.
//
// Main thread only unless the owner says otherwise.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

namespace delegate_detail {

// The entry lists being invoked on this thread, innermost last.
struct InvokeStack {
    static constexpr int c_capacity = 64;
    const void* lists[c_capacity];
    int depth;
    bool parked;  // something waits in Parked()
};
inline thread_local InvokeStack t_invoking{};

inline std::vector<std::shared_ptr<const void>>& Parked() {
    static thread_local std::vector<std::shared_ptr<const void>> parked;
    return parked;
}

inline bool IsInvoking(const void* list) {
    const InvokeStack& s = t_invoking;
    for (int i = s.depth; i-- > 0;)
        if (s.lists[i] == list) return true;
    return false;
}

// Frees what was parked; only once no call is in progress on the thread.
inline void FreeParked() {
    t_invoking.parked = false;
    std::vector<std::shared_ptr<const void>> dead;
    dead.swap(Parked());
}

// Lets go of a list, parking it when a call on this thread still walks it.
template <class P>
void Release(P& slot) {
    if (slot && t_invoking.depth > 0 && IsInvoking(slot.get())) {
        Parked().emplace_back(std::move(slot));
        t_invoking.parked = true;
    }
    slot.reset();
}

// Lists walked beyond the stack's capacity, held by a counted reference.
inline std::vector<std::shared_ptr<const void>>& Overflow() {
    static thread_local std::vector<std::shared_ptr<const void>> held;
    return held;
}

// Marks a list as being walked for the scope.
class InvokeScope {
public:
    template <class P>
    explicit InvokeScope(const P& list) {
        InvokeStack& s = t_invoking;
        if (s.depth < InvokeStack::c_capacity) {
            s.lists[s.depth++] = list.get();
            m_pushed = true;
        } else {
            Overflow().emplace_back(list);
        }
    }
    ~InvokeScope() {
        if (!m_pushed) {
            Overflow().pop_back();
            return;
        }
        InvokeStack& s = t_invoking;
        if (--s.depth == 0 && s.parked) FreeParked();
    }
    InvokeScope(const InvokeScope&) = delete;
    InvokeScope& operator=(const InvokeScope&) = delete;

private:
    bool m_pushed = false;
};

}  // namespace delegate_detail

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
    // Calls a member or free function from its target and pointer bytes. It
    // reads both before the call, so they may go during it.
    using Call = R (*)(const void* target, const unsigned char* method, A... args);
    // A non-virtual member function called straight on its adjusted object.
    using Direct = R (*)(void* self, A... args);

    struct Entry {
        Function fn;  // empty when `call` is set
        DelegateIdentity id;
        Call call = nullptr;
        Direct direct = nullptr;  // set beside `call` where the member allows
        void* self = nullptr;

        R operator()(A... args) const {
            if (direct) return direct(self, std::forward<A>(args)...);
            if (call) return call(id.target, id.method.data(), std::forward<A>(args)...);
            return fn(std::forward<A>(args)...);
        }
    };

    Delegate() = default;
    Delegate(const Delegate&) = default;
    Delegate(Delegate&& o) noexcept
        : m_direct(std::exchange(o.m_direct, nullptr)),
          m_self(o.m_self),
          m_entries(std::move(o.m_entries)),
          m_count(std::exchange(o.m_count, 0)) {}
    Delegate& operator=(const Delegate& o) {
        if (m_entries != o.m_entries) {
            auto keep = o.m_entries;
            set(std::move(keep), o.m_count);
        }
        return *this;
    }
    Delegate& operator=(Delegate&& o) noexcept {
        if (this != &o) {
            auto keep = std::move(o.m_entries);
            o.m_direct = nullptr;
            set(std::move(keep), std::exchange(o.m_count, 0));
        }
        return *this;
    }
    ~Delegate() { delegate_detail::Release(m_entries); }

    // A free function.
    Delegate(R (*f)(A...)) {  // NOLINT: implicit, so a function converts to a delegate
        if (f) append(Entry{Function(), identityOf(nullptr, f), &callFree<R (*)(A...)>});
    }

    // A member function on an object.
    template <class T>
    static Delegate Bind(T* obj, R (T::*m)(A...)) {
        Delegate d;
        d.append(memberEntry<T>(obj, m));
        return d;
    }
    template <class T>
    static Delegate Bind(const T* obj, R (T::*m)(A...) const) {
        Delegate d;
        d.append(memberEntry<const T>(obj, m));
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
        if (other.m_count == 0) return;
        List next = makeList(m_count + other.m_count);
        std::copy(begin(), end(), next.get());
        std::copy(other.begin(), other.end(), next.get() + m_count);
        set(std::move(next), m_count + other.m_count);
    }
    template <class T>
    void Add(T* obj, R (T::*m)(A...)) { Add(Bind(obj, m)); }
    void Add(R (*f)(A...)) { Add(Delegate(f)); }
    template <class F>
    void Add(const void* token, F&& f, long tag = 0) { Add(Bind(token, std::forward<F>(f), tag)); }

    // Removes the last occurrence of `other`'s entry sequence; nothing when absent.
    void Remove(const Delegate& other) {
        if (m_count == 0 || other.m_count == 0) return;
        const Entry* mine = m_entries.get();
        const Entry* theirs = other.m_entries.get();
        const size_t n = m_count, k = other.m_count;
        if (k > n) return;
        for (size_t start = n - k + 1; start-- > 0;) {
            bool match = true;
            for (size_t i = 0; i < k; ++i) {
                if (!(mine[start + i].id == theirs[i].id)) { match = false; break; }
            }
            if (!match) continue;
            const size_t left = n - k;
            List next = left ? makeList(left) : nullptr;
            if (left) {
                std::copy(mine, mine + start, next.get());
                std::copy(mine + start + k, mine + n, next.get() + start);
            }
            set(std::move(next), left);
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

    void Clear() { set(nullptr, 0); }
    bool IsEmpty() const { return m_count == 0; }
    explicit operator bool() const { return !IsEmpty(); }
    size_t Count() const { return m_count; }

    // Calls every entry of a snapshot in add order; an exception stops the walk and
    // propagates. Returns the last entry's result (a default value when empty).
    // The delegate itself may be changed or destroyed by an entry.
    R Invoke(A... args) const {
        if (m_direct) [[likely]]
            return m_direct(m_self, std::forward<A>(args)...);
        const Entry* e = m_entries.get();
        const Entry* last = e + m_count;
        if constexpr (std::is_void_v<R>) {
            if (e == last) return;
            delegate_detail::InvokeScope scope(m_entries);
            for (; e != last; ++e) (*e)(args...);
        } else {
            R result{};
            if (e == last) return result;
            delegate_detail::InvokeScope scope(m_entries);
            for (; e != last; ++e) result = (*e)(args...);
            return result;
        }
    }

    // Calls guard(call) once per entry of a snapshot, in add order, where
    // call() runs that entry with `args`: for callers that guard each entry
    // by itself. Void delegates only. With Held, the caller promises that
    // this delegate object is neither changed nor destroyed during the call
    // (a list visit that parks items instead), which saves marking the list.
    template <bool Held = false, class G>
    void InvokeEach(G&& guard, A... args) const {
        static_assert(std::is_void_v<R>, "InvokeEach is for void delegates");
        // The inline call reads what it needs before it calls, so the delegate may go during it.
        if (m_direct) [[likely]] {
            guard([&, direct = m_direct, self = m_self] { direct(self, args...); });
            return;
        }
        const Entry* e = m_entries.get();
        const Entry* last = e + m_count;
        if (e == last) return;
        if constexpr (Held) {
            for (; e != last; ++e) guard([&] { (*e)(args...); });
        } else {
            delegate_detail::InvokeScope scope(m_entries);
            for (; e != last; ++e) guard([&] { (*e)(args...); });
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

    // One single-entry delegate per entry, in add order.
    std::vector<Delegate> GetInvocationList() const {
        std::vector<Delegate> out;
        out.reserve(m_count);
        for (const Entry& e : *this) {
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
            if (!(m_entries[i].id == o.m_entries[i].id)) return false;
        return true;
    }

    // Stable description for log lines.
    std::string ToString() const { return "Delegate(" + std::to_string(Count()) + ")"; }

private:
    // One block holds the count and the entries; the pointer goes straight to them.
    using List = std::shared_ptr<Entry[]>;
    static List makeList(size_t n) { return std::make_shared<Entry[]>(n); }
    const Entry* begin() const { return m_entries.get(); }
    const Entry* end() const { return m_entries.get() + m_count; }

    void append(Entry e) {
        List next = makeList(m_count + 1);
        std::copy(begin(), end(), next.get());
        next[m_count] = std::move(e);
        set(std::move(next), m_count + 1);
    }
    template <class P>
    void set(P next, size_t count) {
        delegate_detail::Release(m_entries);
        m_entries = std::move(next);
        m_count = m_entries ? count : 0;
        m_direct = nullptr;
        if (m_count == 1 && m_entries[0].call) {
            const Entry& only = m_entries[0];
            m_direct = only.direct ? only.direct : &callEntry;
            m_self = only.direct ? only.self : const_cast<Entry*>(&only);
        }
    }

    // The only entry of a list, called from it: its call reads the target and
    // pointer bytes before it calls, so the list may go during the call.
    static R callEntry(void* self, A... args) {
        const Entry& e = *static_cast<const Entry*>(self);
        return e.call(e.id.target, e.id.method.data(), std::forward<A>(args)...);
    }
    template <class P>
    static R callFree(const void*, const unsigned char* method, A... args) {
        P f;
        std::memcpy(&f, method, sizeof(P));
        return f(std::forward<A>(args)...);
    }
    template <class T, class P>
    static R callMember(const void* target, const unsigned char* method, A... args) {
        P m;
        std::memcpy(&m, method, sizeof(P));
        T* obj = static_cast<T*>(const_cast<void*>(target));
        return (obj->*m)(std::forward<A>(args)...);
    }

    // A member function entry; a non-virtual one is also called straight,
    // from the pointer's two words (function address, object adjustment).
    template <class T, class P>
    static Entry memberEntry(T* obj, P m) {
        Entry e{Function(), identityOf(obj, m), &callMember<T, P>};
#if defined(__x86_64__)
        struct Words {
            std::uintptr_t function;
            std::ptrdiff_t adjust;
        };
        static_assert(sizeof(P) == sizeof(Words), "member pointers are two words");
        Words w;
        std::memcpy(&w, &m, sizeof w);
        if (obj && w.function && !(w.function & 1)) {
            e.direct = reinterpret_cast<Direct>(w.function);
            e.self = const_cast<char*>(reinterpret_cast<const char*>(obj)) + w.adjust;
        }
#endif
        return e;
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

    // The call of the only entry when it is a member or free function: the
    // member straight on its object, else the entry's own call. First, so
    // that a call reads one run of bytes.
    Direct m_direct = nullptr;
    void* m_self = nullptr;
    std::shared_ptr<const Entry[]> m_entries;
    size_t m_count = 0;
};

}  // namespace engine
