#include "netfw/ISdkFacade.h"

#include "app/Upward.h"

std::string SdkProperty(const std::string& key, const std::string& defaultValue) {
    if (!FindUpward<ISdkFacade>()) {
        CallUpward(&ISdkFacade::SetUserID, std::string());  // logs the missing facade once
        return defaultValue;
    }
    return CallUpward(&ISdkFacade::GetProperties, key, defaultValue);
}
