/*
 * Empties the start-up slots one by one, so a slot added to the struct needs its own line here or
 * it keeps its callable after Clear.
 */
#include "app/StartupHooks.h"

void StartupHooks::Clear() {
    HotUpdateCheckLocalVersion = nullptr;
    ResourceManagerInitialize = nullptr;
    AudioPlayManagerInit = nullptr;
    MemoryManagerInit = nullptr;
    InputManagerInit = nullptr;
    UIManagerInit = nullptr;
    LogInit = nullptr;
    SDKManagerInit = nullptr;
    GUIConsoleInit = nullptr;
    DevelopReplayAddLaunchStep = nullptr;
    DevelopReplayInit = nullptr;
    LanguageManagerInit = nullptr;
    HotUpdateVersion = nullptr;
    CameraFadeInToOut = nullptr;
}
