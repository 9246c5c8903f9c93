#pragma once
// The message of the exception a call raises; empty when it raises nothing.
// And an exception with a cause, as `ExceptionFullText` shows it.

#include <exception>
#include <stdexcept>
#include <string>

namespace testsupport {

template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// Throws `outer` with `cause` nested in it (both std::runtime_error).
[[noreturn]] inline void ThrowNested(const std::string& outer, const std::string& cause) {
    try {
        throw std::runtime_error(cause);
    } catch (const std::runtime_error&) {
        std::throw_with_nested(std::runtime_error(outer));
    }
}

}  // namespace testsupport
