#pragma once
// The device report sent once after each first login (StaticReportController)
// and analytics events forwarded to the SDK layer (ReportController). Main
// thread only.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "netfw/controllers/LoginMessages.h"

class StaticReportController {
public:
    static constexpr const char* ReportUserData = "ReportUserData";

    static void Init();
    static void OnUserLogin(const UserLogin2Client& reply);
    static void SendDeviceInfo(const std::string& userID);
    // The report's entries in their order.
    static std::vector<std::pair<std::string, std::string>> BuildDeviceInfo(const std::string& userID);
    static void ResetForTests();
};

class ReportController {
public:
    enum class ADState { Play = 0, Load = 1, Click = 2 };

    static void ReportEvent(const std::string& eventName, const std::map<std::string, std::string>& datas);
    // Entries in order: "ad_id", "name", "cause", "result", "source"; empty for
    // a name without "ad_".
    static std::vector<std::pair<std::string, std::string>> BuildADEventData(const std::string& eventName,
                                                                             ADState name, bool result,
                                                                             const std::string& source);
};
