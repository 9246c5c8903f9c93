#pragma once
// The endpoint engine shared by the client and the server endpoint.
//
// Threads: a receive thread pulls transport events (woken by the transport, at
// most 15 ms apart), runs the packet plugins and queues connection events and
// decoded packets; a send thread runs the data plugin over queued messages and
// hands packets to the transport (woken by SendData, at most 20 ms apart).
// Everything the message handler and the endpoint's virtual events see
// happens on the main thread inside Update. Stop: stop flags, wake, join both
// threads, then release the configuration (plugins, then the transport).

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

    // Serializes on the caller's thread and queues the bytes; true when queued.
    bool SendData(const std::shared_ptr<Session>& session, const std::optional<std::string>& msgType,
                  const INetSerializable& message);
    // Finished packet bytes straight to the transport. Any thread.
    bool Sendbytes(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes);
    // Receive thread (data plugin).
    void ReceiveMsgPackest(MsgPackest packet);
    void AddNetEvent(TransportEventData event);

    // One receive or send pass (the threads run them; single-thread mode runs
    // them from Update).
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
    void SendLoop();
    void HandleEvents();
    void DispatchPass();

    std::shared_ptr<NetConfiguration> m_configuration;
    std::map<int64_t, std::shared_ptr<Session>> m_sessions;
    std::mutex m_eventLock;
    std::deque<TransportEventData> m_netEventDatas;
    SafeQueue<MsgPackest> m_netMsgPackests;
    SafeQueue<SendMsgTempData> m_sendMsgLoop;

    std::mutex m_threadLock;
    std::condition_variable m_receiveWake, m_sendWake;
    bool m_receiveSignal = false, m_sendSignal = false;
    bool m_stopThreads = false;
    bool m_stopped = false;
    std::thread m_receiveUpdateThread, m_sendUpdateThread;
};

}  // namespace SimpleNetCore
