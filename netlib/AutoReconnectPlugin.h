#pragma once
// Reconnects a client to its last address after a drop it did not ask for:
// first attempt 0.5 s after the drop, then every 4.5 s, on its own thread
// (500 ms ticks), until a connect event, ForceStopReconnect, a local
// disconnect, disabling or release. Key 99, never on the wire.

#include <atomic>
#include <cstdint>
#include <memory>

#include "netlib/NetMsgProcessPluginBase.h"
#include "netlib/PluginThread.h"

namespace SimpleNetCore {

class AutoReconnectPlugin : public NetMsgProcessPluginBase {
public:
    static constexpr int TickTime = 500;

    AutoReconnectPlugin(bool enable, int updateTime) : m_enable(enable), m_updateTime(updateTime) {}
    ~AutoReconnectPlugin() override { m_thread.Stop(); }

    void OnInit() override { m_isRelease = false; }
    void Release() override;
    uint8_t GetNetProperty() const override { return 99; }
    void PeerConnectedEvent(const std::shared_ptr<Session>& session) override;
    void DisconnectedEvent(const std::shared_ptr<Session>& session, const EDisconnectInfo& info) override;

    bool IsReconnecting() const { return m_isReconnecting.load(); }
    void IsReconnecting(bool on) { m_isReconnecting = on; }
    bool Enable() const { return m_enable.load(); }
    void Enable(bool on);
    void SetEnableFlag(bool on) { m_enable = on; }
    void ForceStopReconnect();
    void ReconnectUpdate(int elapsedMs);
    bool ThreadRunning() const { return m_thread.IsRunning(); }
    int tempTime() const { return m_tempTime.load(); }

private:
    std::atomic<bool> m_enable;
    std::atomic<bool> m_isReconnecting{false};
    std::atomic<bool> m_isRelease{false};
    int m_updateTime;
    std::atomic<int> m_tempTime{0};
    PluginThread m_thread;
};

}  // namespace SimpleNetCore
