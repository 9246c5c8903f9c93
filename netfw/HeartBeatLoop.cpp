/*
 * Runs two workers that count millisecond timers down by one tick at a time. The sender emits a
 * heartbeat when its timer runs out, and the watchdog disconnects when its own does without a
 * heartbeat in between. Both use the same loop, Run, and one stop flag.
 */
#include "netfw/HeartBeatLoop.h"

#include "engine/Log.h"

void HeartBeatLoop::SetInterval(float ms) {
    // Zero is kept and makes the sender send on each connected tick.
    if (ms < 0) ms = 3000;
    m_heatBeatSendSpaceTime = ms;
    m_sendHeatBeatTimer = ms;
}

void HeartBeatLoop::Start() {
    // Ends earlier workers first, since assigning to a std::thread that is still joinable
    // terminates the process.
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = false;
    }
    if (!s_startThreads) return;
    m_watchdog = std::thread([this] { Run(&HeartBeatLoop::WatchdogTick); });
    m_sender = std::thread([this] { Run(&HeartBeatLoop::SendTick); });
}

void HeartBeatLoop::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto* t : {&m_watchdog, &m_sender})
        if (t->joinable()) {
            // A hook may call Stop from a worker, and a thread cannot join itself.
            if (t->get_id() == std::this_thread::get_id()) t->detach();
            else t->join();
        }
}

void HeartBeatLoop::Run(void (HeartBeatLoop::*tick)()) {
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // The tick runs unlocked, so a hook that calls Stop can take the mutex.
        lock.unlock();
        try {
            (this->*tick)();
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the process; here the worker goes
            // on with its next tick.
            engine::Debug::LogError(std::string("HeartBeat ") + e.what());
        }
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(c_tickMs), [this] { return m_stop; });
    }
}

void HeartBeatLoop::SendTick() {
    if (m_hooks.connected && m_hooks.connected()) {
        // Tested before subtracting: from 3000, twelve ticks reach 0 and the thirteenth sends.
        if (m_sendHeatBeatTimer <= 0) {
            m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
            if (m_hooks.send) m_hooks.send();
        } else {
            m_sendHeatBeatTimer = m_sendHeatBeatTimer - c_tickMs;
        }
    } else {
        m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load();
    }
}

void HeartBeatLoop::WatchdogTick() {
    if (m_hooks.connected && m_hooks.connected()) {
        // Every heartbeat that arrived since the last tick is taken.
        bool got = false;
        while (m_hooks.takeHeartBeat && m_hooks.takeHeartBeat()) got = true;
        if (got) {
            ResetReceviceTimer();
        } else {
            // Subtracted before the test: from 7000, the 28th silent tick disconnects, after about
            // seven seconds.
            m_receviceHeatBeatTimer = m_receviceHeatBeatTimer - c_tickMs;
            if (m_receviceHeatBeatTimer <= 0) {
                engine::Debug::Log("HeartBeat Break connect");
                ResetReceviceTimer();
                if (m_hooks.disconnect) m_hooks.disconnect();
            }
        }
    } else {
        ResetReceviceTimer();
    }
}
