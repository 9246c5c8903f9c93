/*
 * Connects the shared heartbeat loop to the hooks of its owner. The loop receives small functions
 * that look up m_hooks when they run, so hooks set after construction still count.
 */
#include "netfw/HeartBeatBase.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(HeartBeatBase, void);

HeartBeatBase::HeartBeatBase()
    : m_loop(HeartBeatLoop::Hooks{
          [this] { return m_hooks.isConnected && m_hooks.isConnected(); },
          [this] { return m_hooks.takeReply && m_hooks.takeReply(); },
          [this] { SendHeartBeatMessage(); },
          [this] {
              if (m_hooks.disconnect) m_hooks.disconnect();
          },
      }) {}

HeartBeatBase::~HeartBeatBase() { m_loop.Stop(); }

void HeartBeatBase::Init(float spaceTime) {
    // The interval comes first because both resets derive from it: 5000 gives a send timer of 5000
    // and a receive timer of 11000.
    m_loop.SetInterval(spaceTime);
    m_loop.ResetSendTimer();
    m_loop.ResetReceviceTimer();
    m_loop.Start();
}

void HeartBeatBase::Dispose() { m_loop.Stop(); }

bool HeartBeatBase::IsHeartBeatMessage(const NetWorkMessage& msg) { return msg.m_MessageType == c_HeartBeatMT; }

void HeartBeatBase::SendHeartBeatMessage() {
    if (m_hooks.send) m_hooks.send(std::string(c_HeartBeatMT), NetMessageData::object());
}
