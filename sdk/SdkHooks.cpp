/*
 * Points the startup hook at SDKManager::Init, which runs only when called.
 */
#include "sdk/SdkHooks.h"

#include "app/StartupHooks.h"
#include "sdk/SDKManager.h"

void SdkHooks::Install() { StartupHooks::SDKManagerInit = [] { SDKManager::Init(); }; }
