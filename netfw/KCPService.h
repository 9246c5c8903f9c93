#pragma once
// KCP over a UDP socket. Datagrams are received on a thread of the
// transport's own and only queued there; the frame tick (Update, main
// thread) feeds them to KCP and hands whole messages to the message layer.
// Every use of the KCP object is under one lock.
//
// Connected is reported on first contact: the first datagram of this
// conversation from the server. A send made before contact waits in KCP;
// without contact within CONNECT_TIMEOUT of the first send the transport
// reports FaildToConnect.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/HandOverQueue.h"
#include "netfw/Kcp.h"
#include "netfw/SocketBase.h"

class KCPService : public SocketBase {
public:
    static constexpr uint32_t CONNECT_TIMEOUT = 5000;
    static constexpr uint32_t RESEND_CONNECT = 500;
    static constexpr size_t c_maxDatagram = 65536;
    static constexpr size_t c_maxQueued = 4096;  // datagrams waiting for a frame

    KCPService();
    ~KCPService() override;

    // The transport clock: milliseconds since 1970 reduced to 32 bits.
    static uint32_t iclock();
    // Replaces the clock (tests); an empty function restores it.
    static void SetClock(std::function<uint32_t()> clock);

    uint32_t mNextUpdateTime = 0, mConnectStartTime = 0, mLastSendConnectTime = 0;
    bool mNeedUpdateFlag = false;
    // Datagrams from the receive thread, fed to Kcp on the frame tick.
    engine::HandOverQueue<std::vector<uint8_t>> mRecvQueue{{c_maxQueued}};

    void Send(const std::vector<uint8_t>& bytes) override;
    void Connect() override;
    void Close() override;
    void Update() override;
    // Stops the receive thread and closes the socket without reporting a state.
    void Dispose() override;

    bool connect_timeout(uint32_t current) const { return current - mConnectStartTime > CONNECT_TIMEOUT; }
    bool need_send_connect_packet(uint32_t current) const { return current - mLastSendConnectTime > RESEND_CONNECT; }
    static std::string dump_bytes(const uint8_t* buf, size_t size);
    // True after the first datagram of the conversation arrived.
    bool contacted() const { return m_contacted; }
    // The KCP settings in use (tests); null before Connect.
    const Kcp* kcp() const { return mKcp.get(); }

    struct Impl;

private:
    void reset_state();
    void init_kcp(uint32_t conv);
    void update(uint32_t current);
    void process_recv_queue();
    void StopReceiver();

    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Kcp> mKcp;
    std::mutex m_kcpLock;
    std::thread m_recvThread;
    bool m_contacted = false;
    bool m_waitingContact = false;  // a send is waiting for first contact
    uint32_t m_firstSendTime = 0;
};
