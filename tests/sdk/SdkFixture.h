#pragma once
// A fresh SDK layer for each test: every static of the layer reset, the
// configuration served from texts the test sets, the timers driven by the
// application's every-frame callback, and a fake native SDK ready to install.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ApplicationManager.h"
#include "app/ConfigManager.h"
#include "app/GlobalEvent.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FakeNativeSdk.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/providers/LoginProviders.h"
#include "sdk/purchase/PayReSend.h"
#include "sdk/purchase/PaymentVerificationManager.h"
#include "sdk/purchase/ResendMessageManager.h"
#include "sdk/realname/RealNameManager.h"
#include "support/AppFrames.h"
#include "support/ControllerStart.h"
#include "support/LogCapture.h"
#include "support/UpwardFakes.h"

class SdkFixture : public ::testing::Test, protected testsupport::AppFrames {
protected:
    void SetUp() override {
        ResetAll();
        m_provider.emplace();
        m_provider->ServeTexts(m_resources);
        Timer::Init();
    }
    void TearDown() override {
        ResetAll();
        m_provider.reset();
    }

    static void ResetAll() {
        SDKManager::ResetForTests();
        ResendMessageManager::ResetForTests();
        PayReSend::ResetForTests();
        PaymentVerificationManager::ResetForTests();
        GameCenterLoginSDKClass::isAuthenticated = false;
        testsupport::ResetFrameworkStatics();
    }

    // Serves "SDKConfig_Android" with this scheme object.
    void SetScheme(const nlohmann::ordered_json& scheme) {
        nlohmann::ordered_json entry = {{"m_type", 0}, {"m_content", scheme.dump()}, {"m_enumType", ""}};
        m_resources["SDKConfig_Android"] = nlohmann::ordered_json{{"SDKInfo", entry}}.dump();
    }
    static nlohmann::ordered_json Entry(const std::string& cls, const nlohmann::ordered_json& content = nullptr) {
        return {{"SDKName", cls}, {"SDKContent", content.is_null() ? std::string() : content.dump()}};
    }
    // Poses as a phone with the channel package's native class present.
    static void PhoneWithNativeSdk() {
        engine::Application::platform = engine::RuntimePlatform::Android;
        engine::FakeNativeSdk::Install();
    }

    std::map<std::string, std::string> m_resources;
    std::optional<testsupport::FakeResourceProvider> m_provider;
};
