#pragma once
// Calls a StartupHooks slot: an empty slot does nothing and answers R{}.

#include <functional>
#include <type_traits>
#include <utility>

template <class R, class... P, class... A>
R CallHook(const std::function<R(P...)>& slot, A&&... args) {
    if (slot) return slot(std::forward<A>(args)...);
    if constexpr (!std::is_void_v<R>) return R{};
}
