#pragma once
// The SDK facade's channel properties, as the boot flow and the framework
// controllers read them. The SDK layer implements it and registers its
// instance at start-up (RegisterUpward<IChannelProperties>). Main thread only.

#include <string>

class IChannelProperties {
public:
    static constexpr const char* c_serviceName = "IChannelProperties";
    virtual ~IChannelProperties() = default;
    // The channel's property `key`, or `defaultValue` when it has none.
    virtual std::string GetProperties(const std::string& key, const std::string& defaultValue) = 0;
};

// The property through the registered instance; without one (logged once)
// the default.
std::string ChannelProperty(const std::string& key, const std::string& defaultValue);
