#pragma once
// The facade's heartbeat: sends {"MT":"HB"} through its owner every
// interval while connected and disconnects when no heartbeat came back for
// 2 x interval + 1000 ms. Times in milliseconds. Its two threads run from
// Init until Dispose and call the hooks; the owner (NetworkManager) sets them
// before Init.

#include <functional>
#include <memory>
#include <string>

#include "netfw/HeartBeatLoop.h"
#include "netfw/NetWorkMessage.h"

class HeartBeatBase {
public:
    static constexpr const char* c_HeartBeatMT = "HB";
    static constexpr int ReciveThreadSleepTime = 250;
    static constexpr int SendThreadSleepTime = 250;

    // What the heartbeat needs of its connection; a missing hook reads as
    // not connected, no reply, and does nothing.
    struct Hooks {
        std::function<bool()> isConnected;
        std::function<bool()> takeReply;  // consumes one received heartbeat
        std::function<void(const std::string& messageType, const NetMessageData& data)> send;
        std::function<void()> disconnect;
    };

    HeartBeatBase();
    virtual ~HeartBeatBase();

    // Call before Init (the workers read the hooks unlocked).
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    virtual void Init(float spaceTime);
    virtual void Dispose();
    virtual bool IsHeartBeatMessage(const NetWorkMessage& msg);
    virtual void SendHeartBeatMessage();

    float HeatBeatSendSpaceTime() const { return m_loop.Interval(); }
    void HeatBeatSendSpaceTime(float value) { m_loop.SetInterval(value); }
    void ResetSendTimer() { m_loop.ResetSendTimer(); }
    void ResetReceviceTimer() { m_loop.ResetReceviceTimer(); }

    // The workers (tests tick them by hand when threads are off).
    HeartBeatLoop& loop() { return m_loop; }

private:
    Hooks m_hooks;
    HeartBeatLoop m_loop;

public:
    // The interval and the two timers (ms), shared with the workers.
    std::atomic<float>& m_heatBeatSendSpaceTime = m_loop.m_heatBeatSendSpaceTime;
    std::atomic<float>& m_sendHeatBeatTimer = m_loop.m_sendHeatBeatTimer;
    std::atomic<float>& m_receviceHeatBeatTimer = m_loop.m_receviceHeatBeatTimer;
};
