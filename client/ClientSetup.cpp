/*
 * Runs the installers of the asset, UI, console, SDK, network and screen libraries in a fixed
 * order.
 */
#include "assets/AssetsSetup.h"
#include "client/Client.h"
#include "console/ConsoleSetup.h"
#include "game/screens/ScreensSetup.h"
#include "netfw/NetfwSetup.h"
#include "sdk/SdkSetup.h"
#include "ui/UiSetup.h"

void InstallLibraries() {
    AssetsSetup::Install();
    UiSetup::Install();
    ConsoleSetup::Install();
    SdkSetup::Install();
    NetfwSetup::Install();
    ScreensSetup::Install();
}
