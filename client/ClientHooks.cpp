#include "client/Client.h"
#include "console/ConsoleHooks.h"
#include "sdk/SdkHooks.h"

void InstallClientHooks() {
    ConsoleHooks::Install();
    SdkHooks::Install();
}
