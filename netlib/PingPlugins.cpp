/*
 * Measures latency by sending the client's own clock value to the server and back. The ping thread
 * calls PingTick, which counts down and sends the stamp; the server plugin returns the body
 * unchanged, and ReceivePong compares it with the current time. The connect and disconnect hooks
 * only switch the ticking on and off through shared state.
 */
#include "netlib/PingPlugins.h"

#include <chrono>

#include "netlib/EndianBitConverter.h"
#include "netlib/NetTime.h"
#include "netlib/NetworkCommon.h"

namespace SimpleNetCore {

void NetPingPlugin::OnInit() {
    m_countDown = m_pingDelayTime;
    m_isInit = true;
    if (m_enable) EnableFunc();
}

void NetPingPlugin::Release() {
    m_isInit = false;
    m_thread.Stop();
}

// Before OnInit this only stores the switch; OnInit then starts the thread if it is on.
void NetPingPlugin::Enable(bool on) {
    m_enable = on;
    if (m_isInit && on) EnableFunc();
    else m_thread.Stop();
}

void NetPingPlugin::EnableFunc() {
    m_thread.Start([this] { PingTick(NetTime::NowTicks()); }, std::chrono::milliseconds(TickTime));
}

void NetPingPlugin::ReceveProcess(MsgPackest& packet) { ReceivePong(packet, NetTime::NowTicks()); }

void NetPingPlugin::ReceivePong(const MsgPackest& pong, int64_t nowTicks) {
    if (pong.contents.size() < 8 || !m_networkCommon) return;
    const ByteOrder order = m_networkCommon->Configuration()->byteOrder();
    const int64_t stamp = int64_t(FastBitConverter::Read(pong.contents.data(), 0, 8, order));
    // Ticks are 100 ns, so 10000 make a millisecond and 20000 also halves the round trip: 1000000
    // ticks give 50 ms.
    m_ping = int((nowTicks - stamp) / 20000);
    OnMsgReceve();
}

void NetPingPlugin::PeerConnectedEvent(const std::shared_ptr<Session>& session) {
    {
        std::lock_guard lock(m_sessionLock);
        m_session = session;
    }
    // Set after the session, so a tick that sees the flag finds the session in place.
    m_isConnect = true;
}

void NetPingPlugin::DisconnectedEvent(const std::shared_ptr<Session>&, const EDisconnectInfo&) { m_isConnect = false; }

void NetPingPlugin::PingTick(int64_t nowTicks) {
    if (!m_enable || !m_isConnect) return;
    ByteOrder order = m_networkCommon->Configuration()->byteOrder();
    // With a delay of 1000 and a tick of 50, twenty ticks count down to 0 and the next one sends.
    if (m_countDown <= 0) {
        m_countDown = m_pingDelayTime;
        uint8_t body[8];
        FastBitConverter::GetBytes(body, 0, uint64_t(nowTicks), 8, order);
        auto packet = MsgPackest::Write2Bytes(order, 0, 0, 0, m_property, body);
        std::shared_ptr<Session> session;
        {
            // Only the copy is made under the lock, so a slow send does not hold up
            // PeerConnectedEvent.
            std::lock_guard lock(m_sessionLock);
            session = m_session;
        }
        if (session) {
            session->StatisticSendPackets(m_property, int64_t(packet.size()));
            m_networkCommon->Sendbytes(session, packet);
        }
    } else {
        m_countDown -= TickTime;
    }
}

// The stamp is never read here, so the two machines' clocks need not agree.
void NetPongPlugin::ReceveProcess(MsgPackest& packet) {
    auto pong = MsgPackest::Write2Bytes(m_networkCommon->Configuration()->byteOrder(), 0, 0, 0,
                                        uint8_t(NetProperty::Pong), packet.contents);
    m_networkCommon->Sendbytes(packet.session, pong);
}

}  // namespace SimpleNetCore
