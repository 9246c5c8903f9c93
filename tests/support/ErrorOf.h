#pragma once
// The message of the exception a call raises; empty when it raises nothing.

#include <exception>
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

}  // namespace testsupport
