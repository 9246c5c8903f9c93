#pragma once
// The plugins of NetClientManager:
//  - MessageDispatcherNetPlugin: frame tick and main-thread hand-over of
//    states and messages to the input bus (lists shared by all instances);
//  - HeartBeatNetPlugin: heartbeat and watchdog threads on its owner;
//  - PingNetPlugin: an echo to the server address, never blocking a frame;
//  - StatisticalNetPlugin: message counters.

#include <memory>
#include <mutex>
#include <vector>

#include "engine/HandOverQueue.h"
#include "netfw/HeartBeatLoop.h"
#include "netfw/NetInbox.h"
#include "netfw/NetPluginBase.h"
#include "netfw/NetStatistics.h"
#include "netfw/PingEcho.h"
#include "netfw/SocketBase.h"

class MessageDispatcherNetPlugin : public NetPluginBase {
public:
    ~MessageDispatcherNetPlugin() override;
    void Init(const std::vector<std::any>& paramArray) override;
    void OnConnectStateChange(NetworkState state) override;
    void OnReceiveMsg(const NetWorkMessage& message) override;
    void OnDispose() override;
    // Main thread, every frame.
    void FrameUpdate();
    void OnApplicationQuit();
    void Dispatch(const NetWorkMessage& message);
    void Dispatch(NetworkState state);

private:
    void Unsubscribe();
    static inline NetInbox s_inbox{"MessageDispatcherNetPlugin"};
    bool m_subscribed = false;
};

class HeartBeatNetPlugin : public NetPluginBase {
public:
    static constexpr const char* c_HeartBeatMT = "HB";
    static constexpr int ReciveThreadSleepTime = 250;
    static constexpr int SendThreadSleepTime = 250;

    HeartBeatNetPlugin();
    ~HeartBeatNetPlugin() override;
    // paramArray[0], when present: the interval in ms (an integer).
    void Init(const std::vector<std::any>& paramArray) override;
    void OnReceiveMsg(const NetWorkMessage& message) override;
    void OnDispose() override;
    virtual bool IsHeartBeatMessage(const NetWorkMessage& msg);
    virtual void SendHeartBeatMessage();
    bool GetHeartBeatMessage();

    float HeatBeatSendSpaceTime() const { return m_loop.Interval(); }
    void HeatBeatSendSpaceTime(float value) { m_loop.SetInterval(value); }
    void ResetSendTimer() { m_loop.ResetSendTimer(); }
    void ResetReceviceTimer() { m_loop.ResetReceviceTimer(); }
    HeartBeatLoop& loop() { return m_loop; }

private:
    engine::HandOverQueue<NetWorkMessage> m_heartBeats{{NetInbox::c_maxPending}};
    HeartBeatLoop m_loop;

public:
    // The interval and the two timers (ms), shared with the workers.
    std::atomic<float>& m_heatBeatSendSpaceTime = m_loop.m_heatBeatSendSpaceTime;
    std::atomic<float>& m_sendHeatBeatTimer = m_loop.m_sendHeatBeatTimer;
    std::atomic<float>& m_receviceHeatBeatTimer = m_loop.m_receviceHeatBeatTimer;
};

class PingNetPlugin : public NetPluginBase {
public:
    int64_t Ping = 0;  // the last round trip in ms
    NetEndPoint remoteIPEndPort;

    void Update() override;
    void PingLogic();

    // Seconds of unscaled time between two echoes.
    static constexpr float c_echoInterval = 1.0f;

private:
    std::unique_ptr<IPingEcho> m_echo;  // at most one outstanding
    float m_nextEchoTime = 0;
};

class StatisticalNetPlugin : public NetPluginBase {
public:
    NetStatistics statistics;
    void OnSendMsg(const std::string& messageType, const NetMessageData& data) override;
    void OnReceiveMsg(const NetWorkMessage& message) override;
};
