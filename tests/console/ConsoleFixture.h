#pragma once
// Stands in for the application object's fan-out: a behaviour that forwards
// its frame and GUI hooks to the application's static callbacks. Every test
// starts and ends with the developer tools, those callbacks and the record
// cache empty.

#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/HTTPTool.h"
#include "app/RandomService.h"
#include "app/StartupHooks.h"
#include "assets/RecordManager.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "console/GUIUtil.h"
#include "console/Log.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "assets/URLManager.h"
#include "ui/IInputEventBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"

class AppFanOut : public engine::Behaviour {
public:
    void Update() override { ApplicationManager::s_OnApplicationUpdate.Invoke(); }
    void OnGUI() override { ApplicationManager::s_OnApplicationOnGUI.Invoke(); }
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        engine::GameObject::Create("ApplicationManager")->AddComponent<AppFanOut>();
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        HTTPTool::JoinAll();
        Log::OnApplicationQuit();
        DevelopReplayManager::ResetForTests();
        RandomService::ResetForTests();
        InputManager::ResetForTests();
        InputNetworkEventProxy::ResetForTests();
        IInputEventBase::s_runClock = nullptr;
        URLManager::ResetForTests();
        GUIUtil::ResetForTests();
        GUIConsole::ResetForTests();
        ApplicationManager::s_OnApplicationUpdate.Clear();
        ApplicationManager::s_OnApplicationOnGUI.Clear();
        StartupHooks::Clear();
        RecordManager::CleanCache();
        engine::Debug::SetLogEnabled(true);
    }
};
