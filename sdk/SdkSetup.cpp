#include "sdk/SdkSetup.h"

#include "app/StartupHooks.h"
#include "sdk/SDKManager.h"

void SdkSetup::Install() { StartupHooks::SDKManagerInit = [] { SDKManager::Init(); }; }
