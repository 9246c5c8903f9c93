/*
 * Moves traffic between the transport and the main thread. ReceivePass turns transport events into
 * sessions, plugin calls and queue records; Update later drains those records into the message
 * handler and the endpoint hooks. Outgoing messages are serialized in SendData, packed by the
 * plugin with key 0 in SendOne and written by Sendbytes. Two atomic flags tell Update whether the
 * queues need a look, and Shutdown ends receiving and sending before it releases the configuration
 * they use.
 */
#include "netlib/NetworkCommon.h"

#include <chrono>
#include <exception>
#include <stdexcept>

#include "netlib/NetDebug.h"

namespace SimpleNetCore {

NetworkCommon::NetworkCommon(std::shared_ptr<NetConfiguration> configuration)
    : m_configuration(std::move(configuration)),
      m_netEventDatas(engine::HandOverLimits{MaxQueuedEvents}),
      m_netMsgPackests(engine::HandOverLimits{MaxQueuedPackets, MaxQueuedPacketBytes},
                       [](const MsgPackest& p) { return p.contents.size(); }) {
    // Throwing here means the destructor never runs, so Shutdown cannot meet a null configuration.
    if (!m_configuration) throw std::invalid_argument("NetConfiguration is null ! ");
    const bool threads = m_configuration->UseMultithreading();
    auto t = m_configuration->Transport();
    // In single-thread mode this stays false even for a signalling transport: the signal then only
    // sets a flag, and Update does the receiving.
    m_receiveInSignal = threads && t && t->SignalsEvents();
    if (t) {
        if (m_receiveInSignal) {
            // The transport's thread runs the pass itself: one hand-over, to the main thread.
            t->SetEventSignal([this] {
                // Keeps passes from overlapping and pairs with Shutdown, which sets
                // m_receiveStopped under the same lock.
                std::lock_guard lock(m_receivePassLock);
                if (!m_receiveStopped) ReceivePass();
            });
        } else {
            t->SetEventSignal([this] {
                {
                    // The flag is set under the lock the loop waits with, so a signal raised
                    // between its check and its sleep is not lost.
                    std::lock_guard lock(m_threadLock);
                    m_receiveSignal = true;
                }
                m_receiveWake.notify_one();
            });
        }
    }
    m_configuration->Init(this);
    // Started last, so the loop's first pass finds the configuration initialized.
    if (threads && !m_receiveInSignal) m_receiveUpdateThread = std::thread([this] { ReceiveLoop(); });
}

// Calls Shutdown, not Stop: the derived part is already destroyed, and OnStopEvent would reach
// only the empty base version.
NetworkCommon::~NetworkCommon() { Shutdown(); }

bool NetworkCommon::NetStart(int port) {
    auto t = Transport();
    if (!t) {
        NetDebug::LogError("NetStart failed: no transport");
        return false;
    }
    if (!t->Start(port)) {
        NetDebug::LogError("NetStart failed: the transport did not start on port " + std::to_string(port));
        return false;
    }
    return true;
}

// Both values change under one lock, so NetworkTarget cannot return a new address with an old
// port.
void NetworkCommon::SetNetworkTarget(const std::string& address, int port) {
    std::lock_guard lock(m_targetLock);
    m_networkAddress = address;
    m_networkPort = port;
}

std::pair<std::string, int> NetworkCommon::NetworkTarget() const {
    std::lock_guard lock(m_targetLock);
    return {m_networkAddress, m_networkPort};
}

// Holds m_threadLock except while a pass runs. The timed wait makes it poll the transport even
// when no signal comes, and a missing transport ends the thread.
void NetworkCommon::ReceiveLoop() {
    std::unique_lock lock(m_threadLock);
    while (!m_stopThreads) {
        m_receiveWake.wait_for(lock, std::chrono::milliseconds(15), [this] { return m_stopThreads || m_receiveSignal; });
        // Cleared before the pass: a signal that arrives during it sets the flag again, and the
        // next wait returns at once.
        m_receiveSignal = false;
        if (m_stopThreads) break;
        // Released for the pass because the transport's signal, SendData and Shutdown take this
        // lock too.
        lock.unlock();
        if (!Transport()) return;
        ReceivePass();
        lock.lock();
    }
}

// Runs once; later calls return at the m_stopped check. It must not be called from the receive
// thread, which cannot join itself, nor from inside a transport signal, which already holds
// m_receivePassLock.
void NetworkCommon::Shutdown() {
    {
        std::lock_guard lock(m_threadLock);
        if (m_stopped) return;
        m_stopped = true;
        m_stopThreads = true;
    }
    m_receiveWake.notify_all();
    if (m_receiveUpdateThread.joinable()) m_receiveUpdateThread.join();
    {
        // Waits for a pass running in the transport's signal; none starts after.
        std::lock_guard lock(m_receivePassLock);
        m_receiveStopped = true;
    }
    { std::lock_guard lock(m_sendLock); }  // a send in flight ends before the release
    // Comes last because passes and sends use the plugins and transport through the configuration.
    m_configuration->Release();
}

void NetworkCommon::Stop() {
    {
        std::lock_guard lock(m_threadLock);
        if (m_stopped) return;
    }
    // Called with m_threadLock released, since an override that sends a message takes that lock in
    // SendData.
    OnStopEvent();
    Shutdown();
}

// Drains the transport until Receive returns false. m_sessions is used only here and has no lock,
// so two passes must never run at the same time.
void NetworkCommon::ReceivePass() {
    auto transport = Transport();
    if (!transport) return;
    NetConfiguration& cfg = *m_configuration;
    TransportEventData ev;
    while (transport->Receive(ev)) {
        auto found = m_sessions.find(ev.connectionId);
        std::shared_ptr<Session> session = found == m_sessions.end() ? nullptr : found->second;
        switch (ev.type) {
            case ENetworkEvent::ConnectEvent: {
                session = std::make_shared<Session>(ev.connectionId);
                session->OpenNetStatistics(cfg.UseStatistics());
                session->SetConnectTimeInStatistic();
                // A second connect with the same id replaces the earlier session in the map.
                m_sessions[ev.connectionId] = session;
                for (const auto& p : cfg.GetNetMsgProcessPlugins()) {
                    // Each plugin has its own try, so one that throws keeps neither the other
                    // plugins nor the main thread from hearing of the connection.
                    try {
                        p->PeerConnectedEvent(session);
                    } catch (const std::exception& e) {
                        NetDebug::LogError(e.what());
                    }
                }
                ev.session = session;
                // Queued after the plugins have run, so they know the session before the main
                // thread does.
                AddNetEvent(std::move(ev));
                break;
            }
            case ENetworkEvent::DataEvent: {
                if (!session) {
                    NetDebug::LogError("session is null, connectionId :" + std::to_string(ev.connectionId) +
                                       " is not Connnected");
                    break;
                }
                std::optional<MsgPackest> packet;
                try {
                    // A body that does not parse costs only this packet; the session stays and the
                    // loop goes on.
                    packet.emplace(cfg.byteOrder(), session, ev.data);
                } catch (const std::exception& e) {
                    NetDebug::LogError(std::string("Parse MsgPackest Error :") + e.what());
                    break;
                }
                // Counts the whole received size, header included, and does so before the plugin
                // lookup, so packets without a plugin are counted too.
                session->StatisticReceivePackets(packet->msgProperty, int64_t(ev.data.size()));
                NetMsgProcessPluginBase* plugin = cfg.GetPlugin(packet->msgProperty);
                if (!plugin) {
                    NetDebug::LogError("No NetMsgProcessPluginBase By msgProperty:" +
                                       std::to_string(packet->msgProperty));
                    break;
                }
                try {
                    plugin->ReceveProcess(*packet);
                } catch (const std::exception& e) {
                    NetDebug::LogError(e.what());
                }
                break;
            }
            case ENetworkEvent::DisconnectEvent: {
                if (session) session->SetDisconnectTimeInStatistic();
                // The local shared_ptr keeps the session alive for the plugins and the queued
                // event. For an unknown id it is null, and both still get the event.
                m_sessions.erase(ev.connectionId);
                for (const auto& p : cfg.GetNetMsgProcessPlugins()) {
                    try {
                        p->DisconnectedEvent(session, ev.disconnectInfo);
                    } catch (const std::exception& e) {
                        NetDebug::LogError(e.what());
                    }
                }
                ev.session = session;
                AddNetEvent(std::move(ev));
                break;
            }
            // HandleEvents takes other event types off the queue without calling anything.
            default: AddNetEvent(std::move(ev)); break;
        }
        // The event may have been moved from; a fresh one keeps old fields out of the next
        // Receive.
        ev = TransportEventData{};
    }
}

void NetworkCommon::SendPass() {
    if (!Transport()) return;
    SendMsgTempData item;
    while (m_sendMsgLoop.TryDequeue(item)) SendOne(item);
}

// Builds and sends one packet. Every failure ends in the log and drops the item, with no retry.
void NetworkCommon::SendOne(SendMsgTempData& item) {
    if (!item.session) return;
    NetConfiguration& cfg = *m_configuration;
    try {
        NetMsgProcessPluginBase* plugin = cfg.GetPlugin(0);
        if (!plugin) {
            NetDebug::LogError("No NetMsgProcessPluginBase:0");
            return;
        }
        auto packet = plugin->SendProcess(item.session, 0, item.datas);
        if (!packet) {
            NetDebug::LogError("No Implement NetMsgProcessPluginBase.SendProcess:0");
            return;
        }
        // Counted before the write, so a packet the transport refuses is included.
        item.session->StatisticSendPackets(0, int64_t(packet->size()));
        if (!Sendbytes(item.session, *packet))
            NetDebug::LogError("Send error:the transport refused the packet for " + item.session->ToString());
    } catch (const std::exception& e) {
        NetDebug::LogError(std::string("Send error:") + e.what());
    }
}

// True means the message was serialized, not that it was delivered: a refused packet or a send
// after the stop still returns true.
bool NetworkCommon::SendData(const std::shared_ptr<Session>& session, const std::optional<std::string>& msgType,
                             const INetSerializable& message) {
    if (!Transport()) return false;
    INetMsgSerializer* serializer = m_configuration->GetMsgSerializer();
    if (!serializer) {
        NetDebug::LogError("No INetMsgSerializer!");
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        std::string type = msgType ? *msgType : serializer->GetMsgType(message);
        bytes = serializer->Serialize(type, &message);
    } catch (const std::exception& e) {
        NetDebug::LogError(std::string("INetMsgSerializer error:") + e.what());
        return false;
    }
    if (!m_configuration->UseMultithreading()) {
        // Goes out in the SendPass of a later Update, or of the current one if that has not
        // reached SendPass yet.
        m_sendMsgLoop.Enqueue({session, std::move(bytes)});
        return true;
    }
    // Straight to the transport's write queue; the lock keeps the send
    // counter's order the order on the wire.
    SendMsgTempData item{session, std::move(bytes)};
    std::lock_guard lock(m_sendLock);
    {
        // Taken inside m_sendLock; keep that order everywhere. Shutdown sets m_stopThreads and
        // then passes through m_sendLock, so a sender either finishes before the release or sees
        // the flag here.
        std::lock_guard stop(m_threadLock);
        if (m_stopThreads) return true;
    }
    SendOne(item);
    return true;
}

bool NetworkCommon::Sendbytes(const std::shared_ptr<Session>& session, std::span<const uint8_t> bytes) {
    if (!session) return false;
    auto t = Transport();
    if (!t) return false;
    return t->Send(session->ConnectionId(), bytes);
}

// Must follow the push. Set earlier, the flag could be cleared by an Update that finds the queue
// still empty, and the record would wait for the next one.
void NetworkCommon::NoteHandOver(engine::HandOverPush pushed) {
    if (pushed == engine::HandOverPush::Queued) m_handedOver.store(true, std::memory_order_release);
    else m_dropsWaiting.store(true, std::memory_order_release);
}

// Either bound can fill first: 67108864 bytes over 65536 packets is 1024 each, so larger average
// bodies reach the byte bound first.
void NetworkCommon::ReceiveMsgPackest(MsgPackest packet) {
    const auto pushed = m_netMsgPackests.Push(std::move(packet));
    NoteHandOver(pushed);
    if (pushed == engine::HandOverPush::FirstDropped)
        NetDebug::LogError("Receive queue full (" + std::to_string(MaxQueuedPackets) + " packets or " +
                           std::to_string(MaxQueuedPacketBytes) + " bytes): dropping packets");
}

// Events have their own queue, so a flood of packets cannot use up their places.
void NetworkCommon::AddNetEvent(TransportEventData event) {
    const auto pushed = m_netEventDatas.Push(std::move(event));
    NoteHandOver(pushed);
    if (pushed == engine::HandOverPush::FirstDropped)
        NetDebug::LogError("Event queue full (" + std::to_string(MaxQueuedEvents) + " events): dropping events");
}

void NetworkCommon::HandleEvents() {
    TransportEventData ev;
    while (m_netEventDatas.Poll(ev)) {
        // One try covers both calls: if the message handler throws, the endpoint's hook is skipped
        // for this event and the loop takes the next.
        try {
            IMessageHandler* handler = MsgManager();
            if (ev.type == ENetworkEvent::DisconnectEvent) {
                if (handler) handler->OnDisconnectedEvent(ev.session, ev.disconnectInfo);
                OnDisconnectedEvent(ev.session, ev.disconnectInfo);
            } else if (ev.type == ENetworkEvent::ConnectEvent) {
                if (handler) handler->OnConnectedEvent(ev.session);
                PeerConnectedEvent(ev.session);
            }
        } catch (const std::exception& e) {
            NetDebug::LogError(e.what());
        }
    }
}

void NetworkCommon::DispatchPass() {
    INetMsgSerializer* serializer = m_configuration->GetMsgSerializer();
    MsgPackest packet;
    while (m_netMsgPackests.Poll(packet)) {
        // Without a serializer the packets are still taken off, so the queue does not fill up.
        if (!serializer) continue;
        std::string type;
        std::shared_ptr<INetSerializable> msg;
        try {
            msg = serializer->Deserialize(packet.contents, type);
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("消息序列化失败：") + e.what());
            // Update has already cleared the flag, so without this the remaining packets would
            // wait for a new record. If the second of three packets fails, the first was
            // dispatched, the second is gone and the third comes next Update.
            m_handedOver.store(true, std::memory_order_release);  // the rest waits for the next Update
            return;
        }
        IMessageHandler* handler = MsgManager();
        if (!handler) continue;
        try {
            handler->DispatchMessage(packet.session, type, std::move(msg));
        } catch (const std::exception& e) {
            NetDebug::LogError(std::string("DispatchMessage error:") + e.what());
        }
    }
}

// Waiting events run before waiting packets, so a queued connect is seen before that session's
// messages, and a queued disconnect is also seen before packets still waiting. Without a transport
// nothing runs, not even OnUpdate.
void NetworkCommon::Update(float deltaTime) {
    if (!m_configuration->HasTransport()) return;
    if (!m_configuration->UseMultithreading()) {
        // Both passes precede dispatch, so a reply sent from a message handler in this mode leaves
        // on the next Update.
        ReceivePass();
        SendPass();
    }
    for (const auto& p : m_configuration->GetNetMsgProcessPlugins()) {
        try {
            p->Update(deltaTime);
        } catch (const std::exception& e) {
            NetDebug::LogError(e.what());
        }
    }
    // Cleared before the queues are read, so a record handed over meanwhile
    // sets it again for the next Update; read first, so an idle Update does
    // not write the flag the receive thread sets.
    auto take = [](std::atomic<bool>& flag) {
        // The acquire pairs with the release store in NoteHandOver.
        return flag.load(std::memory_order_relaxed) && flag.exchange(false, std::memory_order_acquire);
    };
    if (take(m_handedOver)) {
        HandleEvents();
        DispatchPass();
    }
    if (take(m_dropsWaiting)) {
        if (const auto n = m_netEventDatas.TakeDropped()) NetDebug::LogError(std::to_string(n) + " events dropped");
        if (const auto n = m_netMsgPackests.TakeDropped()) NetDebug::LogError(std::to_string(n) + " packets dropped");
    }
    OnUpdate(deltaTime);
}

}  // namespace SimpleNetCore
