#pragma once
// A list that callbacks may change while it is being walked.
//
// A walk goes by index and re-reads the length before every step, so items
// appended during the walk are reached in the same walk. Removal is by
// identity (operator==) and moves the position of every walk in progress, so
// no remaining item is skipped or visited twice. Clear ends every walk in
// progress (items appended after it are still reached). The visitor sees the
// item in place (or, in a looking walk, a copy of it) and may change the list
// freely: a change that would move or destroy an item being visited first
// moves the items to a fresh buffer and keeps the old one until the last walk
// ends.
//
// Main thread only.

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class WalkList {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    WalkList() = default;
    WalkList(const WalkList& o) : m_items(o.m_items) {}
    WalkList& operator=(const WalkList& o) {
        if (this != &o) {
            Detach();
            m_items = o.m_items;
            ++m_version;
        }
        return *this;
    }
    WalkList(WalkList&& o) noexcept : m_items(std::move(o.m_items)) {}
    WalkList& operator=(WalkList&&) = delete;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](size_t i) const { return m_items[i]; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void Append(T item) {
        if (Walking() && m_items.size() == m_items.capacity()) {
            std::vector<T> fresh;
            fresh.reserve(m_items.size() * 2 + 4);
            fresh.assign(m_items.begin(), m_items.end());
            Park(std::move(fresh));
        }
        m_items.push_back(std::move(item));
        ++m_version;
    }

    template <class U>
    bool Contains(const U& item) const {
        return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
    }

    // Removes the first equal item; false when there is none.
    template <class U>
    bool Remove(const U& item) {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it == m_items.end()) return false;
        size_t index = static_cast<size_t>(it - m_items.begin());
        if (index < m_visitEnd) {
            // The erase would move an item being visited: leave the buffer as it is.
            std::vector<T> fresh;
            fresh.reserve(m_items.capacity());
            fresh.insert(fresh.end(), m_items.begin(), it);
            fresh.insert(fresh.end(), it + 1, m_items.end());
            Park(std::move(fresh));
        } else {
            m_items.erase(it);
        }
        for (size_t* next : m_cursors)
            if (index < *next) --*next;
        if (m_drainDepth > 0 && index < m_drainNext) --m_drainNext;
        ++m_version;
        return true;
    }

    void Clear() {
        if (Walking())
            Park(std::vector<T>());
        else
            m_items.clear();
        for (size_t* next : m_cursors) *next = 0;
        m_drainNext = 0;
        ++m_version;
    }

    // Calls visit(item) on each item in order. Walks nested inside one another
    // are independent: each starts from the first item.
    template <class F>
    void Walk(F&& visit) {
        size_t next = 0;
        CursorScope scope(*this, &next);
        // The whole buffer counts as in use for the walk, so the buffer and
        // its length hold until a change, which the version tells.
        VisitScope v(*this, m_items.size());
        View view = Now();
        for (size_t i = 0; i < view.size;) {
            next = i + 1;
            visit(std::as_const(view.items[i]));
            if (Step(i, next, view) && m_visitEnd < view.size) m_visitEnd = view.size;
        }
    }

    // Like Walk, for walks that mostly leave the items alone, over items
    // cheap to copy: look(item) must not change the list; only when it
    // answers true does act run, on a copy of the item, free to change the
    // list. When act answers true, the item is removed once act has returned
    // (cheaper than removing it from inside act).
    template <class L, class F>
    void Walk(L&& look, F&& act) {
        static_assert(std::is_trivially_copyable_v<T>, "act takes a copy of the item");
        size_t next = 0;
        CursorScope scope(*this, &next);
        // look leaves the list alone, so its run goes over the buffer as it
        // stands; after an act that left the list alone too, so does the next
        // run. act holds a copy, so nothing refers into the buffer meanwhile.
        View view = Now();
        size_t i = 0;
        for (;;) {
            {
                const T* const run = view.items;
                const size_t end = view.size;
                size_t j = i;
                while (j < end && !look(std::as_const(run[j]))) ++j;
                i = j;
            }
            if (i == view.size) break;
            const T item = view.items[i];
            next = i + 1;
            bool remove = false;
            if constexpr (std::is_same_v<decltype(act(item)), bool>)
                remove = act(item);
            else
                act(item);
            if (remove) Remove(item);
            Step(i, next, view);
        }
    }

    // Like Walk, but drains nested inside one another share one position, so
    // each item is visited once in all: an inner drain goes on from where the
    // outer one stands, and the outer one then finds nothing left. For
    // one-shot lists, where a dispatch started by a handler must not run the
    // handlers again.
    template <class F>
    void Drain(F&& visit) {
        DrainScope scope(*this);
        while (m_drainNext < m_items.size()) {
            VisitScope v(*this, m_drainNext + 1);
            visit(std::as_const(m_items[m_drainNext++]));
        }
    }

private:
    // The buffer as a walk reads it between changes.
    struct View {
        const T* items;
        size_t size;
        size_t version;
    };
    View Now() const { return {m_items.data(), m_items.size(), m_version}; }
    // After a visit at i: moves i on by one, unless the list changed; then i
    // goes to where the changes moved the walk's position (`next`), `view`
    // reads the buffer as it is now, and the answer is true.
    bool Step(size_t& i, const size_t& next, View& view) const {
        if (view.version == m_version) [[likely]] {
            ++i;
            return false;
        }
        view = Now();
        i = next;
        return true;
    }

    bool Walking() const { return !m_cursors.empty() || m_drainDepth > 0; }

    // Replaces the buffer, keeping the old one alive for the visits in progress.
    void Park(std::vector<T> fresh) {
        m_parked.push_back(std::move(m_items));
        m_items = std::move(fresh);
        m_visitEnd = 0;  // nothing in the new buffer is being visited
    }
    void Detach() {
        if (Walking()) Park(std::vector<T>());
    }
    void EndWalk() {
        if (!Walking()) {
            std::vector<std::vector<T>> dead;
            dead.swap(m_parked);
        }
    }

    // Marks items [0, end) of the current buffer as possibly in use.
    struct VisitScope {
        WalkList& list;
        size_t saved;
        VisitScope(WalkList& l, size_t end) : list(l), saved(l.m_visitEnd) {
            if (end > list.m_visitEnd) list.m_visitEnd = end;
        }
        ~VisitScope() { list.m_visitEnd = saved; }
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;
    };
    struct CursorScope {
        WalkList& list;
        size_t* next;
        CursorScope(WalkList& l, size_t* n) : list(l), next(n) { list.m_cursors.push_back(next); }
        ~CursorScope() {
            auto& c = list.m_cursors;
            c.erase(std::find(c.begin(), c.end(), next));
            list.EndWalk();
        }
        CursorScope(const CursorScope&) = delete;
        CursorScope& operator=(const CursorScope&) = delete;
    };
    struct DrainScope {
        WalkList& list;
        explicit DrainScope(WalkList& l) : list(l) {
            if (list.m_drainDepth++ == 0) list.m_drainNext = 0;
        }
        ~DrainScope() {
            --list.m_drainDepth;
            list.EndWalk();
        }
        DrainScope(const DrainScope&) = delete;
        DrainScope& operator=(const DrainScope&) = delete;
    };

    std::vector<T> m_items;
    std::vector<std::vector<T>> m_parked;  // old buffers still seen by visits in progress
    std::vector<size_t*> m_cursors;        // next index of each walk in progress
    size_t m_visitEnd = 0;                 // items below this index may be in use by a visit
    size_t m_drainNext = 0;                // next index of the drain in progress
    size_t m_version = 0;                  // changes with every change of the items
    int m_drainDepth = 0;
};
