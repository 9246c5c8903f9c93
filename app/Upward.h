#pragma once
// The one way a lower library calls up into a higher one. Two forms:
//  - a service interface (IWindowHost, IMemoryMonitor, ...) that the higher
//    library implements and registers once at start-up with
//    RegisterUpward<I>(instance); CallUpward(&I::Method, args...) calls it. A
//    missing instance is logged once (a warning) and the call does nothing
//    and answers R{}.
//  - a start-up slot (a std::function in StartupHooks);
//    CallUpward(slot, args...) calls it; an empty slot does nothing and
//    answers R{}.
// Exceptions of the callee pass through unchanged. Main thread only.
//
// Each interface names itself for the log: static constexpr const char*
// c_serviceName = "IWindowHost";

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace upward_detail {

void LogMissing(std::string_view serviceName);

template <class I>
struct Instance {
    static inline I* s_instance = nullptr;
    static inline bool s_missingLogged = false;
};

}  // namespace upward_detail

// Registers the one instance of service I (null removes it; the next call
// without an instance is logged again). The caller keeps it alive.
template <class I>
void RegisterUpward(I* instance) {
    upward_detail::Instance<I>::s_instance = instance;
    upward_detail::Instance<I>::s_missingLogged = false;
}

// The registered instance of I, or null (nothing logged).
template <class I>
I* FindUpward() {
    return upward_detail::Instance<I>::s_instance;
}

// Calls a method of the registered instance of I and answers its result:
// CallUpward(&IWindowHost::OpenUIWindow, name). Without an instance, logs
// once and answers R{}.
template <class I, class R, class... P, class... A>
R CallUpward(R (I::*method)(P...), A&&... args) {
    if (I* instance = upward_detail::Instance<I>::s_instance) return (instance->*method)(std::forward<A>(args)...);
    if (!upward_detail::Instance<I>::s_missingLogged) {
        upward_detail::Instance<I>::s_missingLogged = true;
        upward_detail::LogMissing(I::c_serviceName);
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

// Calls a slot; an empty slot does nothing and answers R{}.
template <class R, class... P, class... A>
R CallUpward(const std::function<R(P...)>& slot, A&&... args) {
    if (slot) return slot(std::forward<A>(args)...);
    if constexpr (!std::is_void_v<R>) return R{};
}
