#pragma once
// The guard of the framework's callback boundaries (event handlers, timer
// callbacks): runs a callback; an exception is logged as an error with its
// full text (causes included) and goes no further. Main thread only.

#include <string_view>
#include <utility>

// Logs the exception being handled as an error: `prefix`, then its full text.
// Call only inside a catch block.
void LogCaughtException(std::string_view prefix = {});

// Runs f; false when it threw (the exception is logged). Always inlined: it
// sits on the hot paths (every event handler and timer callback), where the
// call it would add costs more than its few instructions.
template <class F>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, std::string_view prefix = {}) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogCaughtException(prefix);
        return false;
    }
}
