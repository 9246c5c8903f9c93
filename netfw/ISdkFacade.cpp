/*
 * Answers a property from the registered facade, and falls back to the caller's default when none
 * is registered.
 */
#include "netfw/ISdkFacade.h"

#include "app/Upward.h"

std::string SdkProperty(const std::string& key, const std::string& defaultValue) {
    if (ISdkFacade* facade = FindUpward<ISdkFacade>()) return facade->GetProperties(key, defaultValue);
    CallUpward(&ISdkFacade::GetProperties, key, defaultValue);  // logs the missing facade once
    return defaultValue;
}
