/*
 * Installs the hooks of the asset, console, SDK and screen libraries in one call.
 */
#include "assets/AssetsHooks.h"
#include "client/Client.h"
#include "console/ConsoleHooks.h"
#include "game/screens/ScreensHooks.h"
#include "sdk/SdkHooks.h"

void InstallClientHooks() {
    AssetsHooks::Install();
    ConsoleHooks::Install();
    SdkHooks::Install();
    ScreensHooks::Install();
}
