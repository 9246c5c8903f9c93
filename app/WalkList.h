#pragma once
// A list that callbacks may change while it is being walked.
//
// A walk goes by index and re-reads the length before every step, so items
// appended during the walk are reached in the same walk. Removal is by
// identity (operator==) and moves the position of every walk in progress, so
// no remaining item is skipped or visited twice. Clear ends every walk in
// progress (items appended after it are still reached). Each step visits a
// copy of the item, so the visitor may change the list freely.
//
// Main thread only.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class WalkList {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](size_t i) const { return m_items[i]; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    void Append(T item) { m_items.push_back(std::move(item)); }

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
        m_items.erase(it);
        for (size_t* next : m_cursors)
            if (index < *next) --*next;
        if (m_drainDepth > 0 && index < m_drainNext) --m_drainNext;
        return true;
    }

    void Clear() {
        m_items.clear();
        for (size_t* next : m_cursors) *next = 0;
        m_drainNext = 0;
    }

    // Calls visit(item) on each item in order. Walks nested inside one another
    // are independent: each starts from the first item.
    template <class F>
    void Walk(F&& visit) {
        size_t next = 0;
        CursorScope scope(*this, &next);
        while (next < m_items.size()) {
            T item = m_items[next++];
            visit(item);
        }
    }

    // Like Walk, for walks that mostly leave the items alone: look(item) sees
    // the item in place and must not change the list; only when it answers
    // true does act(item) run on a copy, free to change the list. Saves the
    // copy (for shared pointers, two atomic counts) on every other step.
    template <class L, class F>
    void Walk(L&& look, F&& act) {
        size_t next = 0;
        CursorScope scope(*this, &next);
        while (next < m_items.size()) {
            if (!look(std::as_const(m_items[next++]))) continue;
            T item = m_items[next - 1];
            act(item);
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
            T item = m_items[m_drainNext++];
            visit(item);
        }
    }

private:
    struct CursorScope {
        WalkList& list;
        size_t* next;
        CursorScope(WalkList& l, size_t* n) : list(l), next(n) { list.m_cursors.push_back(next); }
        ~CursorScope() {
            auto& c = list.m_cursors;
            c.erase(std::find(c.begin(), c.end(), next));
        }
        CursorScope(const CursorScope&) = delete;
        CursorScope& operator=(const CursorScope&) = delete;
    };
    struct DrainScope {
        WalkList& list;
        explicit DrainScope(WalkList& l) : list(l) {
            if (list.m_drainDepth++ == 0) list.m_drainNext = 0;
        }
        ~DrainScope() { --list.m_drainDepth; }
        DrainScope(const DrainScope&) = delete;
        DrainScope& operator=(const DrainScope&) = delete;
    };

    std::vector<T> m_items;
    std::vector<size_t*> m_cursors;  // next index of each walk in progress
    size_t m_drainNext = 0;          // next index of the drain in progress
    int m_drainDepth = 0;
};
