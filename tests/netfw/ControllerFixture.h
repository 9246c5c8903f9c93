#pragma once
// The framework controllers as at start-up (login and store controllers set
// up) on a phone, talking to the local framework server over the real JSON
// message service. The SDK layer above them is played by the upward fakes:
// the tourist and account logins answer at once (as the SDK layer's
// providers do), any other login waits for the test to raise its result; the
// channel properties are scripted.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "NetfwFixture.h"
#include "app/ApplicationManager.h"
#include "app/ConfigManager.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/Timer.h"
#include "app/Upward.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/SdkText.h"
#include "netfw/controllers/AccountMergeController.h"
#include "netfw/controllers/AnnouncementController.h"
#include "netfw/controllers/AutoReconnectController.h"
#include "netfw/controllers/GeneralGameShopController.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/ReportControllers.h"
#include "netfw/controllers/SMSController.h"
#include "netfw/controllers/StorePayController.h"
#include "netfw/flow/IChannelProperties.h"
#include "support/AppFrames.h"
#include "support/ControllerStart.h"
#include "support/LogCapture.h"
#include "support/SdkFakes.h"
#include "support/UpwardFakes.h"
#include "support/peers/FwControllerServer.h"

class ControllerFixture : public nettest::NetfwFixture, protected testsupport::AppFrames, protected testsupport::ControllerSteps {
protected:
    void SetUp() override {
        NetfwFixture::SetUp();
        ResetAll();
        ResetControllers();
        m_provider.emplace();
        m_provider->ServeTexts(m_resources);
        RegisterUpward<IChannelProperties>(&channel);
        login.LoginByPlatformFn = [this](LoginPlatform p, const std::string& tag) { ProviderLogin(p, tag); };
        resend.SetStartResendFn = [this](bool on) { startResend.push_back(on); };
        analytics.SetUserIDFn = [this](const std::string& id) { userID = id; };
        // The pay services know the store's products.
        pay.GetGoodsInfoFn = [](const std::string& id, const std::string&) -> std::shared_ptr<LocalizedGoodsInfo> {
            for (auto& p : Products())
                if (p->goodsID == id) return p;
            return nullptr;
        };
        Timer::Init();
    }
    void TearDown() override {
        NetworkManager::Dispose();
        ResetControllers();
        ResetAll();
        RegisterUpward<IChannelProperties>(nullptr);
        m_provider.reset();
        NetfwFixture::TearDown();
    }

    static void ResetAll() {
        testsupport::ResetFrameworkStatics();
    }
    static void ResetControllers() {
        testsupport::ResetControllerStatics();
        DataManager::ResetForTests();
    }

    // The SDK layer's providers: a tourist logs in with the device's id, an
    // account with the tag's "account|digest"; other platforms wait.
    void ProviderLogin(LoginPlatform p, const std::string& tag) {
        logins.push_back(p);
        OnLoginInfo info;
        info.isSuccess = true;
        info.loginPlatform = p;
        if (p == LoginPlatform::Tourist) {
            info.accountId = engine::SystemInfo::deviceUniqueIdentifier;
        } else if (p == LoginPlatform::AccountLogin) {
            const auto parts = sdktext::Split(tag, '|');
            ASSERT_GE(parts.size(), 2u) << tag;
            info.accountId = parts[0];
            info.password = parts[1];
        } else {
            return;
        }
        login.loginCallBack.Invoke(info);
    }

    // One launch: on the phone, the network and the controllers, connected.
    void Launch(peers::FwControllerServer& server) {
        engine::Application::platform = engine::RuntimePlatform::Android;
        channel.values["StoreName"] = "WX";
        ASSERT_NO_FATAL_FAILURE(testsupport::StartControllers(server, this, m_results));
    }



    testsupport::FakeSdkLogin login;
    testsupport::FakeSdkPay pay;
    testsupport::FakeSdkAnalytics analytics;
    testsupport::FakeSdkResend resend;
    testsupport::FakeSdkVerification verification;
    testsupport::FakeSdkRealName realName;
    nettest::ScriptedChannel channel;
    std::map<std::string, std::string> m_resources;
    std::optional<testsupport::FakeResourceProvider> m_provider;
    std::vector<LoginPlatform> logins;  // the platforms the SDK layer was asked to log in with
    std::vector<bool> startResend;      // the resend switch as the controllers set it
    std::string userID;                 // the user id the SDK layer was told
    std::vector<PayResult> m_results;
};
