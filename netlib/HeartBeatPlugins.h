#pragma once
// Heartbeats. The client plugin (key 2) sends a heartbeat after 7 s of silence
// from the server and drops the connection at the fifth unanswered one; its
// thread ticks every 500 ms (single-thread mode: Update ticks with the frame
// time). Its state is shared by the receive thread and its own thread under
// one lock. The server plugin (key 1) answers each heartbeat at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "netlib/NetMsgProcessPluginBase.h"
#include "netlib/PluginThread.h"

namespace SimpleNetCore {

class NetHeartBeatPingPlugin : public NetMsgProcessPluginBase {
public:
    static constexpr int ThreadUpdateTime = 500;

    ~NetHeartBeatPingPlugin() override { m_thread.Stop(); }
    void OnInit() override;
    void Release() override { m_thread.Stop(); }
    uint8_t GetNetProperty() const override { return uint8_t(NetProperty::HeartBeatServerSend); }
    void Update(float deltaTime) override;
    void ReceveProcess(MsgPackest& packet) override;
    void PeerConnectedEvent(const std::shared_ptr<Session>& session) override;
    void DisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) override;

    void SetheatBeatTime(int ms);
    void ResetFlag();
    void ClientHeardBeatUpdate(int elapsedMs);

    int lostCount() const;
    int tempTime() const;
    const std::vector<uint8_t>& sendBytes() const { return m_sendBytes; }

private:
    void ResetLocked();

    mutable std::mutex m_lock;
    std::vector<uint8_t> m_sendBytes;
    bool m_isConnect = false;
    std::shared_ptr<Session> m_session;
    int m_heatBeatTime = 7000;
    int m_tempTime = 1000;
    int m_lostCount = 0;
    bool m_answerWaiting = false;
    PluginThread m_thread;
};

class NetHeartBeatPongPlugin : public NetMsgProcessPluginBase {
public:
    void OnInit() override;
    void Release() override {}
    uint8_t GetNetProperty() const override { return uint8_t(NetProperty::HeartBeatClinetSend); }
    void ReceveProcess(MsgPackest& packet) override;

private:
    std::vector<uint8_t> m_sendBytes;
};

}  // namespace SimpleNetCore
