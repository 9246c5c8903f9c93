#pragma once
// The SDK layer's analytics as the framework controllers use it: the user id
// and the logged events. The SDK layer implements it and registers its
// instance at start-up (SdkSetup::Install); calls go through
// CallUpward<ISdkAnalytics>. Main thread only.

#include <string>

#include "netfw/SDKRecords.h"

class ISdkAnalytics {
public:
    static constexpr const char* c_serviceName = "ISdkAnalytics";
    virtual ~ISdkAnalytics() = default;

    virtual void SetUserID(const std::string& userID) = 0;
    virtual void Log(const std::string& eventID, const EventMap& data) = 0;
    virtual void LogLogin(const std::string& accountID) = 0;
};
