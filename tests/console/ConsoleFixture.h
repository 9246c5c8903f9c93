#pragma once
// Stands in for the application object's fan-out: a behaviour that forwards
// its frame and GUI hooks to the application's static callbacks. Every test
// starts and ends with the developer tools, those callbacks and the record
// cache empty.

#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/StartupHooks.h"
#include "assets/RecordManager.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "console/Log.h"
#include "engine/Log.h"
#include "engine/Object.h"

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
        Log::OnApplicationQuit();
        DevelopReplayManager::ResetForTests();
        GUIConsole::ResetForTests();
        ApplicationManager::s_OnApplicationUpdate.Clear();
        ApplicationManager::s_OnApplicationOnGUI.Clear();
        StartupHooks::Clear();
        RecordManager::CleanCache();
        engine::Debug::SetLogEnabled(true);
    }
};
