/*
 * Sets up the four pre-game steps on one shared manager and passes start and retry requests on to
 * it. Init decides where the region table comes from, gives the addresses to the region step and
 * hooks its finish event, so that the geolocation result is also readable here as static state.
 * Init has to come before Start, because it is what adds the steps to the manager.
 */
#include "netfw/flow/GamePrepareFlowController.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "netfw/flow/DownloadRegionServerListFlowItem.h"
#include "netfw/flow/HotupdateFlowItem.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/flow/PreLoadResFlowItem.h"
#include "netfw/flow/SelectServerFlowItem.h"

namespace {

// Keeps empty parts and returns at least one: "a|b" gives "a" and "b", "a||b" gives an empty
// middle part, and text without a bar comes back whole.
std::vector<std::string> SplitAtBar(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

}  // namespace

SimpleFlowManager& GamePrepareFlowController::FlowManager() {
    if (!m_FlowManager) m_FlowManager = std::make_unique<SimpleFlowManager>();
    return *m_FlowManager;
}

void GamePrepareFlowController::Init(const std::optional<std::vector<std::string>>& urls) {
    engine::Debug::Log("GamePrepareFlowController初始化");
    std::optional<std::vector<std::string>> addresses = urls;
    // Test mode comes first and replaces the whole list with one address, ignoring both urls and
    // the channel property. Otherwise a non-empty SelectNetworkPath replaces urls, and urls is
    // used only when neither applies.
    if (engine::PlayerPrefs::GetInt(UseTestMode, 0) != 0) {
        const std::string testUrl = engine::PlayerPrefs::GetString(TestDownloadRegionURL, "");
        engine::Debug::Log("进入GamePrepareFlowController test mode！\n URL:" + testUrl);
        if (testUrl.empty()) engine::Debug::LogError("GamePrepareFlowController test mode 获取的测试URL 为 null");
        addresses = std::vector<std::string>{testUrl};
    } else {
        const std::string path = ChannelProperty("SelectNetworkPath", "");
        if (!path.empty()) addresses = SplitAtBar(path);
    }
    SimpleFlowManager& manager = FlowManager();
    auto region = std::make_shared<DownloadRegionServerListFlowItem>();
    manager.AddFlowItems({region, std::make_shared<HotupdateFlowItem>(), std::make_shared<PreLoadResFlowItem>(),
                          std::make_shared<SelectServerFlowItem>()});
    region->SetURLs(addresses);
    DownloadRegionServerListFlowItem* raw = region.get();
    // The step owns this handler, so a raw pointer is enough, and a shared one would make the step
    // keep itself alive. The step raises its own event before the manager's, so listeners on the
    // manager already see the copied values. It runs on failure as well.
    region->OnFinished.Add(raw, [raw](FlowItemBase*, const std::optional<std::string>&) {
        iPGeolocationDetail = raw->iPGeolocationDetail;
        IsChinaIP = raw->IsChinaIP;
    });
}

void GamePrepareFlowController::Start(const std::type_info& stepType) { FlowManager().RunFlowItem(stepType, false); }

void GamePrepareFlowController::RetryCurrenStatus() {
    SimpleFlowManager& manager = FlowManager();
    if (!manager.CurrentRunFlowItem) {
        engine::Debug::LogError("No Flow Item：");
        return;
    }
    // Runs the current step again by name; the steps before it are not repeated.
    manager.RunFlowItem(manager.CurrentRunFlowItem->Name(), true);
}

void GamePrepareFlowController::SetServerTestMode(bool isTestMode, const std::string& testURL) {
    engine::PlayerPrefs::SetInt(UseTestMode, isTestMode ? 1 : 0);
    // An empty testURL leaves the stored address alone, so the mode can be switched off and on
    // without giving it again.
    if (!testURL.empty()) engine::PlayerPrefs::SetString(TestDownloadRegionURL, testURL);
}

void GamePrepareFlowController::ResetForTests() {
    m_FlowManager.reset();
    IsChinaIP = false;
    iPGeolocationDetail.reset();
}
