#include "ui/UiSetup.h"

#include <algorithm>

#include "app/LanguageManager.h"
#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "assets/MemoryReleaseHooks.h"
#include "ui/InputManager.h"
#include "ui/UIManager.h"
#include "ui/UiWindowHost.h"

void UiSetup::Install() {
    static UiWindowHost s_host;
    RegisterUpward<IWindowHost>(&s_host);
    StartupHooks::InputManagerInit = [] { InputManager::Init(); };
    StartupHooks::UIManagerInit = [] { UIManager::Init(); };
    StartupHooks::LanguageManagerInit = [] { LanguageManager::Init(); };
    // The low-memory release: cached hidden windows and the language texts go.
    MemoryReleaseHooks::DestroyAllHideUI = [] { UIManager::DestroyAllHideUI(); };
}
