#pragma once
// What the framework controller fixtures share: the framework statics put
// back between tests, and the network with the controllers started against
// the local controller server.

#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "app/ConfigManager.h"
#include "app/GlobalEvent.h"
#include "app/Timer.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/NetworkManager.h"
#include "netfw/controllers/AccountMergeController.h"
#include "netfw/controllers/AnnouncementController.h"
#include "netfw/controllers/GeneralGameShopController.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/ReportControllers.h"
#include "netfw/controllers/SMSController.h"
#include "netfw/controllers/StorePayController.h"
#include "support/AppFrames.h"
#include "support/peers/FwControllerServer.h"

namespace testsupport {

inline void ResetFrameworkStatics() {
    ConfigManager::ResetForTests();
    RecordManager::s_RecordCache.clear();
    Timer::DestroyAllTimer();
    ApplicationManager::s_OnApplicationUpdate.Clear();
    GlobalEvent::ResetForTests();
    engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
}

// The controllers' statics; the data manager is reset by the caller, after
// whatever else it resets.
inline void ResetControllerStatics() {
    LoginGameController::ResetForTests();
    StorePayController::ResetForTests();
    GeneralGameShopController::ResetForTests();
    AccountMergeController::ResetForTests();
    AnnouncementController::ResetForTests();
    RemeedCodeController::ResetForTests();
    SMSController::ResetForTests();
    StaticReportController::ResetForTests();
}

// The JSON network to `server`, the message, login and pay controllers, the
// pay results gathered in `results` (subscribed under `owner`), connected
// and with the connection's states delivered. Wrap in ASSERT_NO_FATAL_FAILURE.
template <class Owner>
void StartControllers(peers::FwControllerServer& server, Owner* owner, std::vector<PayResult>& results) {
    NetworkManager::Init<JsonNetworkService>();
    NetworkManager::SetServer("127.0.0.1", server.port());
    JsonMessageProcessingController::Init();
    LoginGameController::Init();
    StorePayController::EventAdd();
    StorePayController::OnPayCallBack.Add(owner, [&results](const PayResult& r) { results.push_back(r); });
    NetworkManager::Connect();
    ASSERT_TRUE(AppFrames::Pump([] { return NetworkManager::IsConnect(); }));
    // The client sees its connection before the peer's accept has run:
    // a push sent in between would find no client and be lost.
    ASSERT_TRUE(AppFrames::Pump([&] { return server.peer().Connected(); }));
    // The connection's states delivered before anything is asked.
    ASSERT_TRUE(AppFrames::Pump([] { return NetworkManager::PendingStates().empty(); }));
    AppFrames::Frame(0.001f);
}

// Steps both controller fixtures take.
struct ControllerSteps {
    static void LoginAsTourist(peers::FwControllerServer& server, size_t nth = 1) {
        LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
        ASSERT_TRUE(server.WaitRequests("UserLogin2Server", nth));
        ASSERT_TRUE(AppFrames::Pump([] { return LoginGameController::IsLogin(); }));
    }

    static std::vector<std::shared_ptr<LocalizedGoodsInfo>> Products() {
        return {std::make_shared<LocalizedGoodsInfo>("gem6", GoodsType::NORMAL, 6.0f, "CNY", "Gems")};
    }
};

}  // namespace testsupport
