#include "console/ConsoleSetup.h"

#include "app/StartupHooks.h"
#include "console/DevelopReplayManager.h"
#include "console/GUIConsole.h"
#include "console/Log.h"

void ConsoleSetup::Install() {
    StartupHooks::LogInit = [](bool isOpenLog) { Log::Init(isOpenLog); };
    StartupHooks::GUIConsoleInit = [] { GUIConsole::Init(); };
    StartupHooks::DevelopReplayAddLaunchStep = [](const CallBack<>& step) {
        DevelopReplayManager::s_onLunchCallBack.Add(step);
    };
    StartupHooks::DevelopReplayInit = [](bool isQuickLunch) { DevelopReplayManager::Init(isQuickLunch); };
}
