#pragma once
// The endpoint engine shared by the client and the server endpoint.
//
// Threads: the receive pass pulls transport events, runs the packet plugins
// and hands connection events and decoded packets to the main thread. A
// transport that signals every event (SignalsEvents) runs the pass on its own
// thread inside the signal; for any other a receive thread runs it (woken by
// the transport, at most 15 ms apart). SendData runs the data plugin on the
// caller's thread, one sender at a time, and hands the packet to the
// transport. Everything the message handler and the endpoint's virtual events
// see happens on the main thread inside Update. In single-thread mode Update
// runs both passes. Stop: stop flags, wake, join, wait for a running pass,
// then release the configuration (plugins, then the transport).
//
// Hand-over to the main thread (engine::HandOverQueue): at most
// MaxQueuedEvents connection events and MaxQueuedPackets decoded packets of
// MaxQueuedPacketBytes body bytes wait; past a bound the record is dropped,
// the first drop is logged at once and the count at the next Update.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/HandOverQueue.h"
#include "netlib/MsgPackest.h"
#include "netlib/NetConfiguration.h"
#include "netlib/NetTypes.h"
#include "netlib/SafeQueue.h"
#include "netlib/Session.h"

namespace SimpleNetCore {

class NetworkCommon {
public:
    struct SendMsgTempData {
        std::shared_ptr<Session> session;
        std::vector<uint8_t> datas;
    };

    static constexpr std::size_t MaxQueuedEvents = 4096;
    static constexpr std::size_t MaxQueuedPackets = 65536;
    static constexpr std::size_t MaxQueuedPacketBytes = std::size_t(64) << 20;

    // Throws "NetConfiguration is null ! " for a null configuration.
    explicit NetworkCommon(std::shared_ptr<NetConfiguration> configuration);
    virtual ~NetworkCommon();
    NetworkCommon(const NetworkCommon&) = delete;
    NetworkCommon& operator=(const NetworkCommon&) = delete;

    // Starts the transport (a server listens on `port`, 0 for an ephemeral
    // one); false, with an error logged, when it did not start.
    bool NetStart(int port);
    // Main thread, once per frame.
    void Update(float deltaTime);
    void Stop();

    // Serializes on the caller's thread and sends (single-thread mode: queues
    // for the next Update); true when serialized.
    bool SendData(const std::shared_ptr<Session>& session, const std::optional<std::string>& msgType,
                  const INetSerializable& message);
    // Finished packet bytes straight to the transport. Any thread.
    bool Sendbytes(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes);
    // Receive thread (data plugin).
    void ReceiveMsgPackest(MsgPackest packet);
    void AddNetEvent(TransportEventData event);

    // One receive or send pass (single-thread mode runs them from Update).
    void ReceivePass();
    void SendPass();

    std::shared_ptr<INetworkTransport> Transport() const {
        return m_configuration ? m_configuration->Transport() : nullptr;
    }
    const std::string& NetworkAddress() const { return m_networkAddress; }
    int NetworkPort() const { return m_networkPort; }
    NetConfiguration* Configuration() const { return m_configuration.get(); }
    IMessageHandler* MsgManager() const { return m_configuration ? m_configuration->GetMessageHander() : nullptr; }

protected:
    virtual void OnStopEvent() {}
    virtual void OnUpdate(float /*deltaTime*/) {}
    virtual void PeerConnectedEvent(const std::shared_ptr<Session>& /*session*/) {}
    virtual void OnDisconnectedEvent(const std::shared_ptr<Session>& /*session*/, const EDisconnectInfo& /*info*/) {}

    // Written on the main thread by Connect; read by the reconnect plugin.
    void SetNetworkTarget(const std::string& address, int port);
    std::string m_networkAddress = "localhost";
    int m_networkPort = 7770;
    mutable std::mutex m_targetLock;

public:
    // Address and port last used to connect, as one consistent pair. Any thread.
    std::pair<std::string, int> NetworkTarget() const;

private:
    void Shutdown();
    void ReceiveLoop();
    void SendOne(SendMsgTempData& item);
    void HandleEvents();
    void DispatchPass();
    void NoteHandOver(engine::HandOverPush pushed);

    std::shared_ptr<NetConfiguration> m_configuration;
    std::map<int64_t, std::shared_ptr<Session>> m_sessions;
    engine::HandOverQueue<TransportEventData> m_netEventDatas;
    engine::HandOverQueue<MsgPackest> m_netMsgPackests;
    // Set after a record is queued (or dropped) at either hand-over: an
    // Update with nothing new takes none of their locks.
    std::atomic<bool> m_handedOver{false};
    std::atomic<bool> m_dropsWaiting{false};
    // Single-thread mode only (main thread).
    SafeQueue<SendMsgTempData> m_sendMsgLoop;
    std::mutex m_sendLock;

    bool m_receiveInSignal = false;
    std::mutex m_receivePassLock;
    bool m_receiveStopped = false;  // under m_receivePassLock

    std::mutex m_threadLock;
    std::condition_variable m_receiveWake;
    bool m_receiveSignal = false;
    bool m_stopThreads = false;
    bool m_stopped = false;
    std::thread m_receiveUpdateThread;
};

}  // namespace SimpleNetCore
