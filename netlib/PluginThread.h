#pragma once
// A background loop: runs a tick, then waits its period (or until stopped),
// until Stop. Stop wakes the wait and joins; called from the loop's own
// thread it only asks the loop to end. Start and Stop from any thread; never
// call Stop while holding a lock that the tick takes.

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace SimpleNetCore {

class PluginThread {
public:
    PluginThread() = default;
    ~PluginThread() { Stop(); }
    PluginThread(const PluginThread&) = delete;
    PluginThread& operator=(const PluginThread&) = delete;

    // Starts the loop unless one is running. With tickFirst false the loop
    // waits one period before its first tick.
    void Start(std::function<void()> tick, std::chrono::milliseconds period, bool tickFirst = true);
    void Stop();
    bool IsRunning() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    bool m_running = false;
    uint64_t m_generation = 0;
};

}  // namespace SimpleNetCore
