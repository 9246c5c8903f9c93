#pragma once
// The framework's catch-and-log boundary. Runs f; an exception (of any kind)
// is logged as an error, `prefix` followed by the exception's full text, and
// swallowed. Returns false when f threw. Main thread.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Log.h"

template <class F>
bool GuardedCall(std::string_view prefix, F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        engine::Debug::LogError(std::string(prefix) + engine::ExceptionFullText(std::current_exception()));
        return false;
    }
}
