#include "assets/AssetsHooks.h"
#include "client/Client.h"
#include "console/ConsoleHooks.h"
#include "sdk/SdkHooks.h"

void InstallClientHooks() {
    AssetsHooks::Install();
    ConsoleHooks::Install();
    SdkHooks::Install();
}
