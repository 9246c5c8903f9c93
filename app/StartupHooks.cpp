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
    SetEventSystemEnable = nullptr;
    MemoryNeedReleaseMemory = nullptr;
    MemoryFreeMemory = nullptr;
    CameraFadeInToOut = nullptr;
    OpenUIWindow = nullptr;
    OpenUIAsync = nullptr;
    CloseUIWindow = nullptr;
    GetUI = nullptr;
    WindowType = nullptr;
    WindowObject = nullptr;
    WindowIsOpen = nullptr;
    WindowClassName = nullptr;
    WindowText = nullptr;
}
