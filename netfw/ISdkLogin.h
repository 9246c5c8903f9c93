#pragma once
// The SDK layer's login as the framework controllers use it: log in or out
// through a platform and the login result callback. The SDK layer implements
// it and registers its instance at start-up (SdkSetup::Install); calls go
// through CallUpward<ISdkLogin>. Main thread only.

#include <string>

#include "netfw/SDKCallBacks.h"
#include "netfw/SDKEnums.h"

class ISdkLogin {
public:
    static constexpr const char* c_serviceName = "ISdkLogin";
    virtual ~ISdkLogin() = default;

    virtual void LoginByPlatform(LoginPlatform platform, const std::string& tag) = 0;
    virtual void LoginOut(const std::string& SDKName, const std::string& tag) = 0;
    // The facade's login result callback (the controllers subscribe to it).
    virtual LoginCallBackT* LoginCallBackOf() = 0;
};
