#pragma once
// The two heartbeat workers shared by the facade's heartbeat object and the
// heartbeat plugin: a send thread and a watchdog thread, each ticking every
// 250 ms until stopped (they end within one tick). The interval and the two
// timers are atomic; every member may be called from any thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HeartBeatLoop {
public:
    static constexpr int c_tickMs = 250;
    // False: Start runs no threads and the owner's tests call the ticks (the
    // threads' pace is real time, tests run on the virtual clock).
    static inline std::atomic<bool> s_startThreads{true};

    struct Hooks {
        std::function<bool()> connected;
        std::function<bool()> takeHeartBeat;  // one received heartbeat taken out
        std::function<void()> send;
        std::function<void()> disconnect;
    };

    explicit HeartBeatLoop(Hooks hooks) : m_hooks(std::move(hooks)) {}
    ~HeartBeatLoop() { Stop(); }
    HeartBeatLoop(const HeartBeatLoop&) = delete;
    HeartBeatLoop& operator=(const HeartBeatLoop&) = delete;

    std::atomic<float> m_heatBeatSendSpaceTime{3000};
    std::atomic<float> m_sendHeatBeatTimer{3000};
    std::atomic<float> m_receviceHeatBeatTimer{7000};

    float Interval() const { return m_heatBeatSendSpaceTime; }
    // Interval and send timer; a negative value gives 3000.
    void SetInterval(float ms);
    void ResetSendTimer() { m_sendHeatBeatTimer = m_heatBeatSendSpaceTime.load(); }
    void ResetReceviceTimer() { m_receviceHeatBeatTimer = 2 * m_heatBeatSendSpaceTime + 1000; }

    // Starts the watchdog, then the send thread.
    void Start();
    void Stop();
    bool running() const { return m_watchdog.joinable() || m_sender.joinable(); }

    // One tick of each worker.
    void SendTick();
    void WatchdogTick();

private:
    void Run(void (HeartBeatLoop::*tick)());
    Hooks m_hooks;
    std::thread m_watchdog, m_sender;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};
