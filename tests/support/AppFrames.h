#pragma once
// Frames with the application's every-frame fan-out (timers, queues), for
// fixtures of code that runs from it and waits on real socket I/O. The
// wall-clock bounds only limit how long a broken test hangs, so they leave
// room for a loaded machine.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "app/ApplicationManager.h"
#include "engine/Engine.h"

namespace testsupport {

struct AppFrames {
    static void Frame(float dt = 1.0f / 60) {
        engine::Engine::RunFrame(dt);
        ApplicationManager::s_OnApplicationUpdate.Invoke();
    }
    static void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    static void FramesFor(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds; t += dt) Frame(dt);
    }
    // Frames of `dt` virtual time until `done`, sleeping a little between
    // them so that the I/O threads run.
    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(30),
                     float dt = 0.001f) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Frames until the server has `n` requests of that type.
    template <class Server>
    static bool PumpRequests(Server& server, const std::string& mt, std::size_t n) {
        return Pump([&] { return server.RequestsOf(mt).size() >= n; });
    }
};

}  // namespace testsupport
