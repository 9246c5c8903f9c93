#pragma once
// Runs engine frames until a condition holds, for tests that wait on real
// socket I/O. The wall-clock bound only limits how long a broken test hangs.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"

namespace testsupport {

inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::RunFrame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the I/O thread run
    }
    return true;
}

}  // namespace testsupport
