#pragma once
// The guard of the framework's callback boundaries (event handlers, timer
// callbacks): runs a callback; an exception is logged as an error with its
// full text (causes included) and goes no further. Main thread only.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Logs the exception being handled as an error: `prefix`, then its full text,
// then `suffix`. Call only inside a catch block.
void LogCaughtException(std::string_view prefix = {}, std::string_view suffix = {});

// Runs f; false when it threw (the exception is logged). Always inlined: it
// sits on the hot paths (every event handler and timer callback), where the
// call it would add costs more than its few instructions.
template <class F>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, std::string_view prefix = {}, std::string_view suffix = {}) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogCaughtException(prefix, suffix);
        return false;
    }
}

// As above, with a prefix made only when f threw (one that costs to build,
// such as the size of the message being handled).
template <class F, class P>
    requires std::is_invocable_r_v<std::string, P&>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, P&& makePrefix) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogCaughtException(makePrefix());
        return false;
    }
}

// What f returns, or `fallback` when it threw (the exception is logged).
template <class R, class F>
R GuardedValue(F&& f, R fallback, std::string_view prefix = {}) {
    GuardedCall([&] { fallback = std::forward<F>(f)(); }, prefix);
    return fallback;
}
