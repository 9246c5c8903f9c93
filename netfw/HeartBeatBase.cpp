#include "netfw/HeartBeatBase.h"

#include "engine/TypeRegistry.h"
#include "netfw/NetworkManager.h"

MUSEUM_REGISTER_TYPE(HeartBeatBase, void);

HeartBeatBase::HeartBeatBase()
    : m_loop(HeartBeatLoop::Hooks{
          [] { return NetworkManager::IsConnect(); },
          [] { return NetworkManager::GetHeartBeatMessage(); },
          [this] { SendHeartBeatMessage(); },
          [] { NetworkManager::DisConnect(); },
      }) {}

HeartBeatBase::~HeartBeatBase() { m_loop.Stop(); }

void HeartBeatBase::Init(float spaceTime) {
    m_loop.SetInterval(spaceTime);
    m_loop.ResetSendTimer();
    m_loop.ResetReceviceTimer();
    m_loop.Start();
}

void HeartBeatBase::Dispose() { m_loop.Stop(); }

bool HeartBeatBase::IsHeartBeatMessage(const NetWorkMessage& msg) { return msg.m_MessageType == c_HeartBeatMT; }

void HeartBeatBase::SendHeartBeatMessage() {
    NetworkManager::SendMessage(std::string(c_HeartBeatMT), NetMessageData::object());
}
