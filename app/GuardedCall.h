#pragma once
// The guard of the framework's callback boundaries (event handlers, timer
// callbacks): runs a callback; an exception is logged as an error with its
// full text (causes included) and goes no further. Main thread only.

#include <string_view>
#include <utility>

// Logs the exception being handled as an error: `prefix`, then its full text.
// Call only inside a catch block.
void LogCaughtException(std::string_view prefix = {});

// Runs f; false when it threw (the exception is logged).
template <class F>
bool GuardedCall(F&& f, std::string_view prefix = {}) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogCaughtException(prefix);
        return false;
    }
}
