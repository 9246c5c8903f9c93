#pragma once
// The SDK layer and the framework controllers wired as at start-up (the
// facade registered, login and store controllers set up), talking to a local
// framework server over the real JSON message service; the phone poses with
// the fake native SDK (bridge on, WX through the bridge's pay service).

#include <chrono>
#include <functional>
#include <thread>

#include "SdkFixture.h"
#include "app/DataManager.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/NetworkManager.h"
#include "netfw/controllers/AccountMergeController.h"
#include "netfw/controllers/AnnouncementController.h"
#include "netfw/controllers/AutoReconnectController.h"
#include "netfw/controllers/GeneralGameShopController.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/ReportControllers.h"
#include "netfw/controllers/SMSController.h"
#include "netfw/controllers/StorePayController.h"
#include "sdk/SdkSetup.h"
#include "support/peers/FwControllerServer.h"
#include "support/ControllerStart.h"
#include "ui/InputManager.h"

class ControllerFixture : public SdkFixture, protected testsupport::ControllerSteps {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        ResetControllers();
    }
    void TearDown() override {
        NetworkManager::Dispose();
        ResetControllers();
        SdkFixture::TearDown();
    }

    static void ResetControllers() {
        testsupport::ResetControllerStatics();
        RealNameManager::ResetForTests();
        DataManager::ResetForTests();
    }

    // One launch: the SDK layer from its scheme, the network, the controllers, connected.
    void Launch(peers::FwControllerServer& server, const std::function<void()>& scriptNative = {}) {
        PhoneWithNativeSdk();
        if (scriptNative) scriptNative();
        engine::FakeNativeSdk::ScriptPrePay("WX", true);
        engine::FakeNativeSdk::ScriptReSendPay("WX", true);
        engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "WX");
        SetScheme({{"UseNewSDKManager", true},
                   {"LoginScheme", {Entry("TouristLoginSDKClass"), Entry("AccountLoginSDKClass")}},
                   {"PayScheme", nlohmann::ordered_json::array()},
                   {"LogScheme", {Entry("ClientReportClass")}}});
        SDKManager::Init();
        SdkSetup::Install();
        ASSERT_NO_FATAL_FAILURE(testsupport::StartControllers(server, this, m_results));
    }

    // Restarts the process: every static of the layers forgotten, records read back from their files.
    void Restart() {
        NetworkManager::Dispose();
        ResetControllers();
        ResetAll();
        engine::FakeNativeSdk::Internal_Reset();
        Timer::Init();
        m_results.clear();
    }


    // The native payment's result for the order the native SDK was asked to pay.
    static void NativePaid(const std::string& order) {
        nlohmann::ordered_json cb = {{"ModuleName", "Pay"}, {"IsSuccess", "true"}, {"Payment", "WX"},
                                     {"GoodsID", "gem6"},   {"OrderID", order},    {"Currency", "CNY"},
                                     {"GoodsName", "Gems"}, {"Receipt", order},    {"Price", "6"},
                                     {"GoodsType", "NORMAL"}};
        engine::FakeNativeSdk::SendCallback(cb.dump(), 2);
    }
    static std::vector<engine::FakeNativeSdk::Request> Payments() {
        return engine::FakeNativeSdk::RequestsOf("Pay", "OnPay");
    }


    std::vector<PayResult> m_results;
};
