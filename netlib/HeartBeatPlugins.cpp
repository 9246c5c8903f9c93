/*
 * Detects a silent server on the client side and answers heartbeats on the server side. Ticks wear
 * down a countdown by the elapsed time; when it has run out, the client sends a prebuilt packet
 * or, after repeated misses, disconnects. The receive path just raises a flag, and the next tick
 * consumes it and restarts the countdown.
 */
#include "netlib/HeartBeatPlugins.h"

#include <chrono>

#include "netlib/NetDebug.h"
#include "netlib/NetworkCommon.h"

namespace SimpleNetCore {

void NetHeartBeatPingPlugin::OnInit() {
    ByteOrder order = m_networkCommon->Configuration()->byteOrder();
    // The packet is built before the thread starts, because ticks read m_sendBytes without the
    // lock.
    m_sendBytes = MsgPackest::Write2Bytes(order, 0, 0, 0, uint8_t(NetProperty::HeartBeatClinetSend), {});
    if (m_networkCommon->Configuration()->UseMultithreading())
        m_thread.Start([this] { ClientHeardBeatUpdate(ThreadUpdateTime); }, std::chrono::milliseconds(ThreadUpdateTime));
}

void NetHeartBeatPingPlugin::Update(float deltaTime) {
    if (!m_networkCommon->Configuration()->UseMultithreading()) ClientHeardBeatUpdate(int(deltaTime * 1000));
}

void NetHeartBeatPingPlugin::ReceveProcess(MsgPackest&) {
    std::lock_guard lock(m_lock);
    m_answerWaiting = true;
}

void NetHeartBeatPingPlugin::PeerConnectedEvent(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(m_lock);
    m_isConnect = true;
    m_session = session;
    ResetLocked();
}

// m_session is kept; the cleared flag alone stops the ticks until the next connect.
void NetHeartBeatPingPlugin::DisconnectedEvent(const std::shared_ptr<Session>&, const EDisconnectInfo&) {
    std::lock_guard lock(m_lock);
    m_isConnect = false;
}

// A new interval applies from the next reset or expiry; the running countdown keeps its old value.
// Zero and negative values are ignored.
void NetHeartBeatPingPlugin::SetheatBeatTime(int ms) {
    if (ms <= 0) return;
    std::lock_guard lock(m_lock);
    m_heatBeatTime = ms;
}

void NetHeartBeatPingPlugin::ResetLocked() {
    m_answerWaiting = false;
    m_tempTime = m_heatBeatTime;
    m_lostCount = 0;
}

void NetHeartBeatPingPlugin::ResetFlag() {
    std::lock_guard lock(m_lock);
    ResetLocked();
}

int NetHeartBeatPingPlugin::lostCount() const {
    std::lock_guard lock(m_lock);
    return m_lostCount;
}

int NetHeartBeatPingPlugin::tempTime() const {
    std::lock_guard lock(m_lock);
    return m_tempTime;
}

void NetHeartBeatPingPlugin::ClientHeardBeatUpdate(int elapsedMs) {
    std::shared_ptr<Session> session;
    bool send = false, drop = false;
    int lost = 0;
    {
        std::lock_guard lock(m_lock);
        if (!m_isConnect) return;
        if (m_answerWaiting) {
            ResetLocked();
            return;
        }
        // With 7000 ms and 500 ms ticks, fourteen ticks bring the countdown to 0 and the fifteenth
        // sends.
        if (m_tempTime > 0) {
            m_tempTime -= elapsedMs;
            return;
        }
        ++m_lostCount;
        m_tempTime = m_heatBeatTime + 2 * m_lostCount;
        session = m_session;
        lost = m_lostCount;
        // Misses 1 to 4 send a heartbeat; the fifth disconnects without sending. Clearing
        // m_isConnect here keeps later ticks from dropping the same connection again.
        if (m_lostCount < 5) {
            send = true;
        } else {
            drop = true;
            m_isConnect = false;
            m_lostCount = 0;
        }
    }
    // Socket work happens outside the lock.
    if (send && session) {
        session->StatisticSendPackets(uint8_t(NetProperty::HeartBeatClinetSend), int64_t(m_sendBytes.size()));
        m_networkCommon->Sendbytes(session, m_sendBytes);
    }
    if (drop) {
        NetDebug::Log("ClientHeardBeatUpdate Disconnect! lostCount:" + std::to_string(lost));
        if (auto t = m_networkCommon->Transport(); t && session)
            t->Disconnect(session->ConnectionId(), EDisconnectReason::Timeout);
    }
}

void NetHeartBeatPongPlugin::OnInit() {
    m_sendBytes = MsgPackest::Write2Bytes(m_networkCommon->Configuration()->byteOrder(), 0, 0, 0,
                                          uint8_t(NetProperty::HeartBeatServerSend), {});
}

void NetHeartBeatPongPlugin::ReceveProcess(MsgPackest& packet) {
    m_networkCommon->Sendbytes(packet.session, m_sendBytes);
}

}  // namespace SimpleNetCore
