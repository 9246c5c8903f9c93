#pragma once
// What the guide asks of the platform SDK layer: whether the native layer is
// present and the channel property that switches the guide off. The SDK
// layer implements it and registers its instance at start-up
// (RegisterUpward<IGuideChannel>); without one the guide follows its own
// record switch. Main thread only.

#include <string>

class IGuideChannel {
public:
    static constexpr const char* c_serviceName = "IGuideChannel";

    virtual ~IGuideChannel() = default;
    // SDKManagerNew.isRePackage.
    virtual bool IsRePackage() = 0;
    // SDKManager.GetProperties(key, defaultValue).
    virtual std::string GetProperties(const std::string& key, const std::string& defaultValue) = 0;
};
