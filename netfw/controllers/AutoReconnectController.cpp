/*
 * Follows the connection statuses and, while the connection is down, asks NetworkManager to
 * connect at intervals. OnNetworkConenctStatus sets the flags, Update acts on them with each
 * application update, and a Connected status clears them. Init hooks up both and ignores a second
 * call.
 */
#include "netfw/controllers/AutoReconnectController.h"

#include "app/ApplicationManager.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "netfw/NetworkManager.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEvents.h"

namespace {
InputEventHandle<InputNetworkConnectStatusEvent> StatusHandle() {
    return InputEventHandle<InputNetworkConnectStatusEvent>(&AutoReconnectController::OnNetworkConenctStatus);
}
}  // namespace

void AutoReconnectController::Init() {
    if (isInit) return;
    isInit = true;
    InputManager::AddAllEventListener<InputNetworkConnectStatusEvent>(StatusHandle());
    ApplicationManager::s_OnApplicationUpdate.Add(&AutoReconnectController::Update);
}

void AutoReconnectController::OnNetworkConenctStatus(InputNetworkConnectStatusEvent& e) {
    const std::string name = engine::TypeRegistry::EnumName(e.m_status);
    engine::Debug::Log("OnNetworkConenctStatus :" + name);
    switch (e.m_status) {
        case NetworkState::Connected:
            isBreakConenct = false;
            startReconenct = false;
            // Runs for each Connected status while m_Open, also for a first connection that had no
            // break before it.
            if (m_Open) EndReconnect.Invoke();
            break;
        case NetworkState::ConnectBreak:
        case NetworkState::FaildToConnect:
            // Failed attempts of a running loop land here as well; without this check each one
            // would invoke StartReconnect again.
            if (isBreakConenct) {
                engine::Debug::LogWarning("OnNetworkConenctStatus :" + name + " True");
                break;
            }
            isBreakConenct = true;
            engine::Debug::LogWarning("OnNetworkConenctStatus :" + name + " True");
            startReconenct = true;
            if (m_Open) StartReconnect.Invoke();
            break;
        default:
            break;
    }
}

void AutoReconnectController::Update() {
    if (!m_Open || !startReconenct) return;
    // The timer starts at 0, so the first attempt goes out at once. With delayTime 3 and frames of
    // 0.5 s, six frames count it down to 0 and the seventh connects again.
    if (tempTimer <= 0) {
        tempTimer = delayTime;
        NetworkManager::Connect();
    } else {
        tempTimer -= engine::Time::unscaledDeltaTime;
    }
}

void AutoReconnectController::ResetForTests() {
    InputManager::RemoveAllEventListener<InputNetworkConnectStatusEvent>(StatusHandle());
    ApplicationManager::s_OnApplicationUpdate.Remove(&AutoReconnectController::Update);
    StartReconnect.Clear();
    EndReconnect.Clear();
    m_Open = true;
    delayTime = 3.0f;
    startReconenct = false;
    tempTimer = 0;
    isInit = false;
    isBreakConenct = false;
}
