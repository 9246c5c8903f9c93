#pragma once
// The SDK layer's real-name rules as the framework controllers use them: the
// spending check. The SDK layer implements it and registers its instance at
// start-up (SdkSetup::Install); calls go through CallUpward<ISdkRealName>.
// Main thread only.

class ISdkRealName {
public:
    static constexpr const char* c_serviceName = "ISdkRealName";
    virtual ~ISdkRealName() = default;

    // The spending check of a price in currency units.
    virtual void CheckPayLimit(float price) = 0;
};
