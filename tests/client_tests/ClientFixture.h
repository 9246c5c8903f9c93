#pragma once
// Puts every framework static back between client tests.

#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/BehaviourManager.h"
#include "app/GlobalEvent.h"
#include "app/GlobalLogicManager.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "assets/AudioPlayManager.h"
#include "assets/CameraFade.h"
#include "assets/HotUpdateManager.h"
#include "assets/MemoryManager.h"
#include "assets/ResourceManager.h"
#include "client/ClientBootStatus.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "engine/Log.h"
#include "sdk/SDKManager.h"

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ApplicationManager::ResetForTests();
        AudioPlayManager::ResetForTests();
        HotUpdateManager::ResetForTests();
        MemoryManager::ResetForTests();
        ApplicationStatusManager::ResetForTests();
        GlobalLogicManager::ResetForTests();
        BehaviourManager::ResetForTests();
        GlobalEvent::ResetForTests();
        Timer::DestroyAllTimer();
        DevelopReplayManager::ResetForTests();
        GUIConsole::ResetForTests();
        SDKManager::ResetForTests();
        StartupHooks::Clear();
        ResourceManager::ResetForTests();
        CameraFade::isFading = false;
        CameraFade::cacheData.clear();
        ClientBootStatus::s_enterCount = 0;
        ClientBootStatus::s_progress.clear();
        ClientBootStatus::s_errors.clear();
        engine::Debug::SetLogEnabled(true);
    }
};
