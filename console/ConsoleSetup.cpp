/*
 * Fills the start-up slots with small lambdas that forward to the log, the on-screen console and
 * DevelopReplayManager. Launch steps added through a slot run when ChoseReplayMode invokes
 * s_onLunchCallBack, so they must be added before the launch.
 */
#include "console/ConsoleSetup.h"

#include "app/StartupHooks.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "console/Log.h"
#include "ui/IInputEventBase.h"

void ConsoleSetup::Install() {
    StartupHooks::LogInit = [](bool isOpenLog) { Log::Init(isOpenLog); };
    StartupHooks::GUIConsoleInit = [] { GUIConsole::Init(); };
    StartupHooks::DevelopReplayAddLaunchStep = [](const CallBack<>& step) {
        DevelopReplayManager::s_onLunchCallBack.Add(step);
    };
    StartupHooks::DevelopReplayInit = [](bool isQuickLunch) { DevelopReplayManager::Init(isQuickLunch); };
    // Input events take the developer recording's clock as their time stamp.
    IInputEventBase::s_runClock = [] { return DevelopReplayManager::s_currentTime; };
}
