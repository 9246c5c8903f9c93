#pragma once
// The listener list of a widget event (a button's onClick, a toggle's
// onValueChanged...). Listeners run in the order they were added, over a
// snapshot, so listeners added or removed during a call count from the next
// one; an exception from one listener is logged and the others still run.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/GuardedCall.h"

namespace engine {

template <class... A>
class UIEvent {
public:
    using Listener = std::function<void(A...)>;

    // Adds a listener; `token` (optional) names it for RemoveListener.
    void AddListener(Listener fn, const void* token = nullptr) {
        auto list = std::make_shared<std::vector<Entry>>(m_entries ? *m_entries : std::vector<Entry>{});
        list->push_back({std::move(fn), token});
        m_entries = std::move(list);
    }
    // Removes every listener added with `token`.
    void RemoveListener(const void* token) {
        if (!m_entries || !token) return;
        auto list = std::make_shared<std::vector<Entry>>();
        for (const Entry& e : *m_entries)
            if (e.token != token) list->push_back(e);
        m_entries = std::move(list);
    }
    void RemoveAllListeners() { m_entries.reset(); }
    int GetListenerCount() const { return m_entries ? static_cast<int>(m_entries->size()) : 0; }

    void Invoke(A... args) const {
        auto snapshot = m_entries;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) GuardedCall([&] { e.fn(args...); }, c_logAsException);
    }

private:
    struct Entry {
        Listener fn;
        const void* token;
    };
    std::shared_ptr<const std::vector<Entry>> m_entries;
};

}  // namespace engine
