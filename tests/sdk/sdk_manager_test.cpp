/*
 * Checks SDKManager's start-up in two settings: with no configuration at all, and with the scheme
 * kept in the source tree's res directory. The fixture resets the manager's statics around each
 * test and holds a fake resource provider. The last test sets up the real asset layer instead, and
 * so has more state to put back than TearDown covers.
 */
#include <gtest/gtest.h>

#include <optional>

#include "support/LogCapture.h"
#include "support/UpwardFakes.h"
#include "app/StartupHooks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/SdkSetup.h"

class SDKManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDKManager::ResetForTests();
        // A resource provider that knows no resource: no configuration at all.
        RegisterUpward<IResourceProvider>(nullptr);
        m_noResources.emplace();
    }
    void TearDown() override {
        m_noResources.reset();
        SDKManager::ResetForTests();
        StartupHooks::Clear();
    }

private:
    std::optional<testsupport::FakeResourceProvider> m_noResources;
};

TEST_F(SDKManagerTest, InitWithoutConfigurationRunsOnceQuietly) {
    testsupport::LogCapture log;
    EXPECT_FALSE(SDKManager::isInit);
    SDKManager::Init();
    EXPECT_TRUE(SDKManager::isInit);
    SDKManager::Init();
    EXPECT_TRUE(SDKManager::isInit);
    // Missing configuration counts as a normal start: neither call may log, not even a warning.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(SDKManagerNew::isRePackage);
}

TEST_F(SDKManagerTest, GetPropertiesAnswersTheDefault) {
    SDKManager::Init();
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "false");
    EXPECT_EQ(SDKManager::GetProperties("StoreName", ""), "");
}

TEST_F(SDKManagerTest, InstallFillsTheStartupSlot) {
    SdkSetup::Install();
    ASSERT_TRUE(StartupHooks::SDKManagerInit);
    // Calling through the slot must reach SDKManager::Init, which shows in isInit.
    StartupHooks::SDKManagerInit();
    EXPECT_TRUE(SDKManager::isInit);
}

#include "app/ConfigManager.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "assets/AssetsSetup.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "sdk/providers/ChannelPayClasses.h"
#include "support/SourceTree.h"

TEST_F(SDKManagerTest, TheShippedSchemeStartsItsServicesWithAnEmptyMerchantSecret) {
    const std::string saved = engine::Application::builtinResourcesPath;
    // The path has to point at the res directory before the resource manager is initialized and
    // SDKManager::Init reads the scheme.
    engine::Application::builtinResourcesPath = testsupport::SourcePath("res");
    engine::Application::isPlaying = true;
    AssetsSetup::Install();
    ResourceManager::Initialize();
    testsupport::LogCapture log;
    SDKManager::Init();
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    ASSERT_EQ(SDKManager::s_loginServiceList.size(), 2u);
    EXPECT_EQ(SDKManager::s_loginServiceList[0]->m_SDKName, "AccountLogin");
    auto wx = std::dynamic_pointer_cast<WXPayClass>(SDKManager::GetPayService("WX"));
    ASSERT_TRUE(wx);
    EXPECT_EQ(wx->appSecret, "");
    EXPECT_FALSE(SDKManager::s_useNewSDKManager);
    // Undone by hand because TearDown knows nothing of the asset layer, the configuration or the
    // changed path.
    ResourceManager::ResetForTests();
    ConfigManager::ResetForTests();
    RegisterUpward<IResourceProvider>(nullptr);
    engine::Application::builtinResourcesPath = saved;
}
