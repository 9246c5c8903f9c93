#pragma once
// The one catch-and-log of the code base: every boundary where a callback, a
// handler or a peer's data may throw runs it through GuardedCall; the
// exception is logged and goes no further. Nothing else catches everything:
// where the exception's text must not be logged (the log's own listeners, a
// caller that reports the failure in words of its own), CaughtBy runs f, and
// GuardedCall is CaughtBy with the log line.
// Any thread: the log is thread-safe.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Log.h"

namespace engine {

// How a guard writes what it caught: `prefix`, the exception's text, then
// `suffix`, as one line of `type`. The text is the full text (causes on the
// following lines) unless `causes` is false: then only the outer message.
struct CatchLog {
    std::string_view prefix{};
    std::string_view suffix{};
    LogType type = LogType::Error;
    bool causes = true;
};

// The engine's form (frame loop, object hooks, native messages, widget
// events): the full text alone, as an exception line.
inline constexpr CatchLog c_logAsException{.type = LogType::Exception};

// Logs `caught` as `how` says.
void LogException(const std::exception_ptr& caught, const CatchLog& how = {});

// Runs f; answers what it threw, or null. Logs nothing. The code base's one
// catch of everything: GuardedCall is made from it.
template <class F>
[[gnu::always_inline]] inline std::exception_ptr CaughtBy(F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// Runs f; false when it threw. The exception is logged as `how` says, after
// the prefix `makePrefix` makes, only then (one that costs to build, such as
// the size of the message being handled). Always inlined: it sits on the hot
// paths (every event handler, timer callback and frame callback), where the
// call it would add costs more than its few instructions.
template <class F, class P>
    requires std::is_invocable_r_v<std::string, P&>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, P&& makePrefix, CatchLog how = {}) {
    const std::exception_ptr caught = CaughtBy(std::forward<F>(f));
    if (!caught) return true;
    const std::string prefix = makePrefix();
    how.prefix = prefix;
    LogException(caught, how);
    return false;
}

// As above, with the line all given by `how`.
template <class F>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, const CatchLog& how) {
    return GuardedCall(std::forward<F>(f), [&how] { return std::string(how.prefix); }, how);
}

// As above, logged as an error: `prefix`, the full text, `suffix`.
template <class F>
[[gnu::always_inline]] inline bool GuardedCall(F&& f, std::string_view prefix = {}, std::string_view suffix = {}) {
    return GuardedCall(std::forward<F>(f), CatchLog{.prefix = prefix, .suffix = suffix});
}

// What f returns, or `fallback` when it threw (logged as an error after
// `prefix`).
template <class R, class F>
R GuardedValue(F&& f, R fallback, std::string_view prefix = {}) {
    GuardedCall([&] { fallback = std::forward<F>(f)(); }, prefix);
    return fallback;
}

}  // namespace engine
