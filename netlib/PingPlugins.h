#pragma once
// Latency. The client plugin (key 4) stamps a ping every second while
// connected (its thread ticks every 50 ms) and takes half the round trip
// when the echo arrives (receive thread). The server plugin (key 3) echoes each ping as a pong.

#include <atomic>
#include <cstdint>
#include <memory>

#include "netlib/NetMsgProcessPluginBase.h"
#include "netlib/PluginThread.h"

namespace SimpleNetCore {

class NetPingPlugin : public NetMsgProcessPackestPluginBase {
public:
    static constexpr int TickTime = 50;

    ~NetPingPlugin() override { m_thread.Stop(); }
    void OnInit() override;
    void Release() override;
    uint8_t GetNetProperty() const override { return uint8_t(NetProperty::Pong); }
    void ReceveProcess(MsgPackest& packet) override;
    // Takes half the round trip of `pong` at local time `nowTicks` (100 ns ticks).
    void ReceivePong(const MsgPackest& pong, int64_t nowTicks);
    void PeerConnectedEvent(const std::shared_ptr<Session>& session) override;
    void DisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) override;

    int Ping() const { return m_ping.load(); }
    bool Enable() const { return m_enable.load(); }
    void Enable(bool on);
    // Stores the switch without starting or ending the thread (configuration Init).
    void SetEnableFlag(bool on) { m_enable = on; }
    void SetPingDelayTime(int ms) {
        if (ms > 0) m_pingDelayTime = ms;
    }
    void EnableFunc();
    void DisableFunc() { m_thread.Stop(); }
    bool ThreadRunning() const { return m_thread.IsRunning(); }

    // One tick of the ping thread at local time `nowTicks`.
    void PingTick(int64_t nowTicks);

private:
    std::atomic<bool> m_enable{true};
    std::atomic<bool> m_isInit{false};
    std::atomic<bool> m_isConnect{false};
    std::mutex m_sessionLock;
    std::shared_ptr<Session> m_session;
    std::atomic<int> m_pingDelayTime{1000};
    std::atomic<int> m_ping{-1};
    uint8_t m_property = uint8_t(NetProperty::Ping);
    int m_countDown = 1000;  // ping thread only
    PluginThread m_thread;
};

class NetPongPlugin : public NetMsgProcessPluginBase {
public:
    void OnInit() override {}
    void Release() override {}
    uint8_t GetNetProperty() const override { return uint8_t(NetProperty::Ping); }
    void ReceveProcess(MsgPackest& packet) override;
};

}  // namespace SimpleNetCore
