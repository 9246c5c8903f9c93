#pragma once
// Base of the input proxies. While the switch is off (the developer replay
// turns it off) no proxy dispatches anything; registrations still work.
// Main thread only.

#include <memory>
#include <string>

class IInputProxyBase {
public:
    static inline bool s_isActive = true;
    static bool IsActive() { return s_isActive; }
    static void SetActive(bool active) { s_isActive = active; }

    // A new event of class T with its key set.
    template <class T>
    static std::shared_ptr<T> GetEvent(const std::string& eventKey) {
        auto e = std::make_shared<T>();
        e->m_eventKey = eventKey;
        return e;
    }
};
