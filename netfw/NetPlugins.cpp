/*
 * Gives a NetClientManager its dispatching, heartbeat, ping and counting. Messages and states
 * arriving on transport threads are only queued: in the shared inbox for the input bus, or in the
 * heartbeat queue for the loop to poll. The application's frame event drives the dispatcher, which
 * updates its client and drains the inbox. Init starts the frame subscription and the heartbeat
 * loop, and OnDispose ends them.
 */
#include "netfw/NetPlugins.h"

#include "app/ApplicationManager.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "netfw/NetClientManager.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputNetworkEvents.h"

MUSEUM_REGISTER_TYPE(MessageDispatcherNetPlugin, NetPluginBase);
MUSEUM_REGISTER_TYPE(HeartBeatNetPlugin, NetPluginBase);
MUSEUM_REGISTER_TYPE(PingNetPlugin, NetPluginBase);
MUSEUM_REGISTER_TYPE(StatisticalNetPlugin, NetPluginBase);

// ---- MessageDispatcherNetPlugin

MessageDispatcherNetPlugin::~MessageDispatcherNetPlugin() { Unsubscribe(); }

void MessageDispatcherNetPlugin::Init(const std::vector<std::any>&) {
    ApplicationManager::s_OnApplicationUpdate.Add(this, &MessageDispatcherNetPlugin::FrameUpdate);
    ApplicationManager::s_OnApplicationQuit.Add(this, &MessageDispatcherNetPlugin::OnApplicationQuit);
    InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::LoadDispatcher<InputNetworkMessageEvent>();
    m_subscribed = true;
}

void MessageDispatcherNetPlugin::Unsubscribe() {
    // The destructor calls this too, so the flag makes a call after OnDispose, or without any
    // Init, do nothing.
    if (!m_subscribed) return;
    ApplicationManager::s_OnApplicationUpdate.Remove(this, &MessageDispatcherNetPlugin::FrameUpdate);
    ApplicationManager::s_OnApplicationQuit.Remove(this, &MessageDispatcherNetPlugin::OnApplicationQuit);
    m_subscribed = false;
}

void MessageDispatcherNetPlugin::OnDispose() {
    // Tested before Unsubscribe clears the flag, so a second OnDispose doesn't unload the
    // dispatchers again.
    if (m_subscribed) {
        InputManager::UnLoadDispatcher<InputNetworkConnectStatusEvent>();
        InputManager::UnLoadDispatcher<InputNetworkMessageEvent>();
    }
    Unsubscribe();
}

void MessageDispatcherNetPlugin::OnApplicationQuit() {
    if (!s_network) return;
    s_network->DisConnect();
    s_network->Dispose();
}

void MessageDispatcherNetPlugin::OnConnectStateChange(NetworkState state) { s_inbox.PushState(state); }

void MessageDispatcherNetPlugin::OnReceiveMsg(const NetWorkMessage& message) { s_inbox.PushMessage(message); }

void MessageDispatcherNetPlugin::FrameUpdate() {
    // Updating the client first lets whatever that queues go out in the same frame. The inbox is
    // shared, so one instance's tick also delivers what the others received.
    if (s_network) s_network->Update(engine::Time::unscaledDeltaTime);
    s_inbox.Drain();
}

void MessageDispatcherNetPlugin::Dispatch(const NetWorkMessage& message) { NetInbox::Dispatch(message); }

void MessageDispatcherNetPlugin::Dispatch(NetworkState state) { NetInbox::Dispatch(state); }

// ---- HeartBeatNetPlugin

HeartBeatNetPlugin::HeartBeatNetPlugin()
    : m_loop(HeartBeatLoop::Hooks{
          [this] { return s_network && s_network->IsConnect(); },
          [this] { return GetHeartBeatMessage(); },
          [this] { SendHeartBeatMessage(); },
          [this] {
              if (s_network) s_network->DisConnect();
          },
      }) {}

HeartBeatNetPlugin::~HeartBeatNetPlugin() { m_loop.Stop(); }

void HeartBeatNetPlugin::Init(const std::vector<std::any>& paramArray) {
    if (!paramArray.empty()) {
        float v = 3000;
        const std::any& a = paramArray.front();
        // any_cast needs the exact stored type, so each accepted one is tested: an int 5000
        // becomes 5000.0f, while an unsigned value leaves 3000. An empty list keeps the loop's own
        // interval.
        if (a.type() == typeid(int)) v = static_cast<float>(std::any_cast<int>(a));
        else if (a.type() == typeid(long)) v = static_cast<float>(std::any_cast<long>(a));
        else if (a.type() == typeid(float)) v = std::any_cast<float>(a);
        else if (a.type() == typeid(double)) v = static_cast<float>(std::any_cast<double>(a));
        m_loop.SetInterval(v);
    }
    m_loop.ResetSendTimer();
    m_loop.ResetReceviceTimer();
    m_loop.Start();
}

void HeartBeatNetPlugin::OnReceiveMsg(const NetWorkMessage& message) {
    if (IsHeartBeatMessage(message)) m_heartBeats.Push(message);
}

void HeartBeatNetPlugin::OnDispose() { m_loop.Stop(); }

bool HeartBeatNetPlugin::IsHeartBeatMessage(const NetWorkMessage& msg) { return msg.m_MessageType == c_HeartBeatMT; }

void HeartBeatNetPlugin::SendHeartBeatMessage() {
    if (s_network) s_network->SendMessage(std::string(c_HeartBeatMT), NetMessageData::object());
}

bool HeartBeatNetPlugin::GetHeartBeatMessage() {
    NetWorkMessage taken;
    // Takes one heartbeat per call: with two queued, two calls return true and the third false.
    return m_heartBeats.Poll(taken);
}

// ---- PingNetPlugin

void PingNetPlugin::Update() { PingLogic(); }

// Starts an echo in one update and collects it in a later one. An echo started at 10.0 s sets the
// next start to 11.0 s; if it finishes at 13.0 s, that update only collects it and the following
// one starts the next.
void PingNetPlugin::PingLogic() {
    if (!s_network) {
        engine::Debug::Log("s_network is null");
        return;
    }
    remoteIPEndPort = s_network->RemoteIPEndPort();
    if (m_echo) {
        // One echo at a time, polled each update.
        if (!m_echo->isDone()) return;
        // A negative time carries no round trip, so Ping keeps its last value.
        if (m_echo->time() >= 0) Ping = m_echo->time();
        m_echo.reset();
        return;
    }
    if (!remoteIPEndPort.valid() || engine::Time::unscaledTime < m_nextEchoTime) return;
    m_nextEchoTime = engine::Time::unscaledTime + c_echoInterval;
    m_echo = PingEcho::Create(remoteIPEndPort.address);
}

// ---- StatisticalNetPlugin

void StatisticalNetPlugin::OnSendMsg(const std::string&, const NetMessageData&) { ++statistics.PacketsSent; }

void StatisticalNetPlugin::OnReceiveMsg(const NetWorkMessage&) { ++statistics.PacketsReceived; }
