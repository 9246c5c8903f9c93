#include "sdk/SDKManager.h"

#include <exception>

#include "engine/Log.h"

bool SDKManager::HasSchemeConfig() {
    // No keyed JSON configuration can exist before the configuration manager.
    return false;
}

void SDKManager::Init() {
    if (isInit) return;
    isInit = true;
    try {
        if (!HasSchemeConfig()) return;
        // Scheme, native bridge, services, result listeners and the real-name
        // manager start here once the configuration can be read.
    } catch (...) {
        engine::Debug::LogError("SDKManager Init Exception: " + engine::ExceptionFullText(std::current_exception()));
    }
}

std::string SDKManager::GetProperties(const std::string& /*key*/, const std::string& defaultValue) {
    return defaultValue;
}
