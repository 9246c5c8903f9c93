#pragma once
// Puts the UI framework's services and the resource layer below them back to
// their start state between tests.

#include "app/DataManager.h"
#include "app/LanguageManager.h"
#include "app/IResourceProvider.h"
#include "app/SceneObjectManager.h"
#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "engine/ui/EventSystem.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputOperationEventProxy.h"
#include "ui/UIManager.h"
#include "ui/UISystemEvent.h"

namespace testsupport {

// The input bus and its two proxies.
inline void ResetInputBus() {
    InputManager::ResetForTests();
    InputNetworkEventProxy::ResetForTests();
    InputOperationEventProxy::ResetForTests();
}

inline void ResetUiServices() {
    UIManager::ResetForTests();
    UISystemEvent::ResetForTests();
    ResetInputBus();
    SceneObjectManager::ResetForTests();
    LanguageManager::ResetForTests();
    IInputProxyBase::SetActive(true);
    engine::EventSystem::SetEnabled(true);
    ResourceManager::ResetForTests();
    RegisterUpward<IResourceProvider>(nullptr);
    StartupHooks::Clear();
    MemoryReleaseHooks::Clear();
    DataManager::ResetForTests();
    RecordManager::CleanCache();
}

}  // namespace testsupport
