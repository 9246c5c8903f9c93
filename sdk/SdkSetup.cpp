#include "sdk/SdkSetup.h"

#include "app/StartupHooks.h"
#include "sdk/SDKManager.h"
#include "sdk/realname/RealNameManager.h"

void SdkSetup::Install() {
    StartupHooks::SDKManagerInit = [] { SDKManager::Init(); };
    // Spending checks are answered from the start, whether or not the SDK layer is configured.
    RealNameManager::GetInstance();
}
