/*
 * Looks up a channel property through the registered service; with no instance the call is still
 * made, for its log entry.
 */
#include "netfw/flow/IChannelProperties.h"

#include "app/Upward.h"

std::string ChannelProperty(const std::string& key, const std::string& defaultValue) {
    if (!FindUpward<IChannelProperties>()) {
        CallUpward(&IChannelProperties::GetProperties, key, defaultValue);  // logs the missing service once
        return defaultValue;
    }
    return CallUpward(&IChannelProperties::GetProperties, key, defaultValue);
}
