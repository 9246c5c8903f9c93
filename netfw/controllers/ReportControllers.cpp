/*
 * Describes the device to the analytics layer after a successful fresh login, and passes the
 * game's own events to the same layer. Init subscribes to the login controller's callback; from
 * there a reply runs through OnUserLogin and SendDeviceInfo, which sends what BuildDeviceInfo
 * collected. BuildADEventData merely prepares entries for an advertisement event and sends nothing
 * itself. No state is kept between calls.
 */
#include "netfw/controllers/ReportControllers.h"

#include <algorithm>
#include <cctype>

#include "app/ApplicationManager.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "netfw/ISdkAnalytics.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/PingEcho.h"
#include "netfw/SdkText.h"
#include "netfw/controllers/LoginGameController.h"

namespace {
// Without a blank, find gives npos and substr returns the whole text: "Android OS 13" becomes
// "Android", "Windows" stays as it is.
std::string UpToBlank(const std::string& s) { return s.substr(0, s.find(' ')); }
}  // namespace

void StaticReportController::Init() {
    // Removing first keeps a single subscription when Init runs again; two would send the report
    // twice per login.
    LoginGameController::OnUserLogin.Remove(&StaticReportController::OnUserLogin);
    LoginGameController::OnUserLogin.Add(&StaticReportController::OnUserLogin);
}

void StaticReportController::OnUserLogin(const UserLogin2Client& reply) {
    // A reply flagged as a relogin is skipped, so a reconnection does not repeat the report.
    if (reply.code == 0 && !reply.reloginState) SendDeviceInfo(reply.user.userID);
}

EventMap StaticReportController::BuildDeviceInfo(const std::string& userID) {
    using engine::SystemInfo;
    std::string net = "wifi";
    switch (PingEcho::Reachability()) {
        case NetworkReachability::NotReachable: net = "无网络"; break;
        case NetworkReachability::ReachableViaCarrierDataNetwork: net = "移动网络"; break;
        case NetworkReachability::ReachableViaLocalAreaNetwork: net = "wifi"; break;
    }
    const int w = engine::Screen::width, h = engine::Screen::height;
    // The larger screen side comes first, so 1080 by 1920 and 1920 by 1080 both give "1920x1080"
    // whichever way the device is held. "brand" and "os" are the first words of the full texts
    // sent as "deviceName" and "ov".
    return {
        {"uuid", userID},
        {"channel", ChannelProperty("ChannelName", "Android")},
        {"brand", UpToBlank(SystemInfo::deviceModel)},
        {"deviceName", SystemInfo::deviceModel},
        {"version", ApplicationManager::Version()},
        {"processorType", SystemInfo::processorType},
        {"processorCount", std::to_string(SystemInfo::processorCount)},
        {"net", net},
        {"systemLanguage", engine::Application::systemLanguage},
        {"memorySize", std::to_string(SystemInfo::systemMemorySize)},
        {"graphicMemorySize", std::to_string(SystemInfo::graphicsMemorySize)},
        {"shaderLevel", std::to_string(SystemInfo::graphicsShaderLevel)},
        {"graphicDeviceType", SystemInfo::graphicsDeviceType},
        {"os", UpToBlank(SystemInfo::operatingSystem)},
        {"ov", SystemInfo::operatingSystem},
        {"resolution", std::to_string(std::max(w, h)) + "x" + std::to_string(std::min(w, h))},
    };
}

void StaticReportController::SendDeviceInfo(const std::string& userID) {
    CallUpward(&ISdkAnalytics::Log, ReportUserData, BuildDeviceInfo(userID));
}

void StaticReportController::ResetForTests() {
    LoginGameController::OnUserLogin.Remove(&StaticReportController::OnUserLogin);
}

void ReportController::ReportEvent(const std::string& eventName, const EventMap& datas) {
    CallUpward(&ISdkAnalytics::Log, eventName, datas);
}

EventMap ReportController::BuildADEventData(const std::string& eventName, ADState name, bool result,
                                            const std::string& source) {
    std::string lower = eventName;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of non-ASCII text can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (eventName.empty() || lower.find("ad_") == std::string::npos) {
        engine::Debug::LogError("上报广告名不合规则：" + eventName);
        return {};
    }
    // The check above ensures at least three characters, so substr cannot throw. The cut is made
    // from the original name, which keeps its case: "AD_Reward" gives "Reward".
    const std::string rest = eventName.substr(3);
    engine::Debug::Log("AD TypeName:" + rest);
    // Indexed by the value of ADState, so the order must match Play 0, Load 1, Click 2.
    static const char* names[] = {"Play", "Load", "Click"};
    return {{"ad_id", rest}, {"name", names[static_cast<int>(name)]}, {"cause", rest},
            {"result", sdktext::BoolText(result)}, {"source", source}};
}
