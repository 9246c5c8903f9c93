/*
 * Turns connection states and framework messages into events taken from two fixed rings and
 * dispatches them by class name. Each getter fills the rings on first use, resets the event at the
 * current index and moves the index on, so events are overwritten in turn instead of being
 * allocated per call.
 */
#include "ui/InputNetworkEventProxy.h"

#include <nlohmann/json.hpp>

#include "ui/InputManager.h"
#include "ui/InputNetworkEvents.h"

void InputNetworkEventProxy::InitPool() {
    if (isInit) return;
    isInit = true;
    for (auto& e : m_connectMsgPool) e = std::make_unique<InputNetworkConnectStatusEvent>(NetworkState::ConnectBreak);
    for (auto& e : m_msgPool) e = std::make_unique<InputNetworkMessageEvent>();
}

InputNetworkConnectStatusEvent& InputNetworkEventProxy::GetConnectMsgEvent(NetworkState status) {
    InitPool();
    InputNetworkConnectStatusEvent& e = *m_connectMsgPool[m_connectIndex];
    e.Reset();
    e.m_status = status;
    m_connectIndex = (m_connectIndex + 1) % c_connectMsgPool;
    return e;
}

// With five slots the index runs 0, 1, 2, 3, 4, 0, so the sixth message overwrites the event of
// the first.
InputNetworkMessageEvent& InputNetworkEventProxy::GetMsgEvent() {
    InitPool();
    InputNetworkMessageEvent& e = *m_msgPool[m_msgIndex];
    e.Reset();
    m_msgIndex = (m_msgIndex + 1) % c_msgPoolSize;
    return e;
}

void InputNetworkEventProxy::DispatchStatusEvent(NetworkState status) {
    if (!IsActive()) return;
    InputManager::Dispatch("InputNetworkConnectStatusEvent", GetConnectMsgEvent(status));
}

void InputNetworkEventProxy::DispatchMessageEvent(const std::string& massageType, const nlohmann::json& data) {
    if (!IsActive()) return;
    InputNetworkMessageEvent& e = GetMsgEvent();
    e.m_MessgaeType = massageType;
    e.m_data = data;
    InputManager::Dispatch("InputNetworkMessageEvent", e);
}

void InputNetworkEventProxy::ResetForTests() {
    for (auto& e : m_connectMsgPool) e.reset();
    for (auto& e : m_msgPool) e.reset();
    m_msgIndex = 0;
    m_connectIndex = 0;
    // Cleared so that the next getter refills the rings; otherwise it would dereference an empty
    // pointer.
    isInit = false;
}
