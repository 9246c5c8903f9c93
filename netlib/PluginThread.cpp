/*
 * Repeats a callback on a background thread, with the shared state guarded by m_lock, which the
 * loop gives up only around the tick and during the wait. Start collects an earlier thread before
 * it makes a new one. m_generation tells a loop that a newer Start has replaced it.
 */
#include "netlib/PluginThread.h"

namespace SimpleNetCore {

void PluginThread::Start(std::function<void()> tick, std::chrono::milliseconds period, bool tickFirst) {
    std::thread old;
    {
        std::lock_guard lock(m_lock);
        if (m_running && !m_stop) return;
        old = std::move(m_thread);
    }
    // Joined with m_lock released, because the ending loop must take that lock to see m_stop and
    // leave.
    if (old.joinable()) {
        if (old.get_id() == std::this_thread::get_id()) old.detach();
        else old.join();
    }
    std::lock_guard lock(m_lock);
    if (m_running && !m_stop) return;
    m_stop = false;
    m_running = true;
    uint64_t gen = ++m_generation;
    m_thread = std::thread([this, tick = std::move(tick), period, tickFirst, gen] {
        std::unique_lock lock(m_lock);
        bool first = true;
        while (!m_stop && gen == m_generation) {
            if (tickFirst || !first) {
                lock.unlock();
                tick();
                lock.lock();
                if (m_stop || gen != m_generation) break;
            }
            first = false;
            m_wake.wait_for(lock, period, [this, gen] { return m_stop || gen != m_generation; });
        }
        // A replaced loop leaves m_running alone, as the flag then belongs to the newer one.
        if (gen == m_generation) m_running = false;
    });
}

void PluginThread::Stop() {
    std::thread t;
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        m_wake.notify_all();
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) return;
        t = std::move(m_thread);
    }
    if (t.joinable()) t.join();
}

bool PluginThread::IsRunning() const {
    std::lock_guard lock(m_lock);
    return m_running && !m_stop;
}

}  // namespace SimpleNetCore
