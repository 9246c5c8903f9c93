#pragma once
// Runs a clean-up when the scope ends, unless Dismiss() was called first: the
// way to undo half-done work on an exception without catching it.

#include <utility>

namespace engine {

template <class F>
class ScopeGuard {
public:
    explicit ScopeGuard(F undo) : m_undo(std::move(undo)) {}
    ~ScopeGuard() {
        if (m_armed) m_undo();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    void Dismiss() { m_armed = false; }

private:
    F m_undo;
    bool m_armed = true;
};

}  // namespace engine
