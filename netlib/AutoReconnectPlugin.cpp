/*
 * Reconnects after an unwanted disconnect by running a countdown on a timer thread. A disconnect
 * event starts the timer; a connection, a deliberate disconnect, disabling or release stops it.
 */
#include "netlib/AutoReconnectPlugin.h"

#include <chrono>

#include "netlib/NetDebug.h"
#include "netlib/NetworkCommon.h"

namespace SimpleNetCore {

void AutoReconnectPlugin::Release() {
    // Set for good: later disconnect events are ignored.
    m_isRelease = true;
    m_isReconnecting = false;
    m_thread.Stop();
}

void AutoReconnectPlugin::PeerConnectedEvent(const std::shared_ptr<Session>&) { ForceStopReconnect(); }

void AutoReconnectPlugin::ForceStopReconnect() {
    m_isReconnecting = false;
    m_thread.Stop();
}

void AutoReconnectPlugin::Enable(bool on) {
    m_enable = on;
    if (!on) ForceStopReconnect();
}

void AutoReconnectPlugin::DisconnectedEvent(const std::shared_ptr<Session>&, const EDisconnectInfo& info) {
    if (m_isRelease) return;
    if (info.Reason == EDisconnectReason::DisconnectPeerCalled) {
        if (m_isReconnecting) ForceStopReconnect();
        return;
    }
    // A disconnect reported while reconnecting leaves the running timer and its countdown alone.
    if (!m_isReconnecting && m_enable) {
        NetDebug::Log("DisconnectedEvent 开始重连");
        m_isReconnecting = true;
        m_tempTime = 0;
        // ReconnectUpdate(500), then sleep: the first tick counts 0 down to
        // -500, so the first attempt comes with the second tick, 0.5 s later.
        m_thread.Start([this] { ReconnectUpdate(TickTime); }, std::chrono::milliseconds(TickTime));
    }
}

void AutoReconnectPlugin::ReconnectUpdate(int elapsedMs) {
    if (m_tempTime < 0) {
        // Restarts the countdown before connecting. An attempt needs a value below zero, so with
        // 500 ms ticks an interval of 1000 passes 500, 0 and -500, and the next attempt comes on
        // the fourth tick, after 2 s.
        m_tempTime = m_updateTime;
        auto [address, port] = m_networkCommon->NetworkTarget();
        NetDebug::Log("开始重新连接:" + address + ":" + std::to_string(port));
        if (auto t = m_networkCommon->Transport()) t->Connect(address, port);
    } else {
        m_tempTime -= elapsedMs;
    }
}

}  // namespace SimpleNetCore
