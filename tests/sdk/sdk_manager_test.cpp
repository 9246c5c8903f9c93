#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "app/StartupHooks.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/SdkSetup.h"

class SDKManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SDKManager::ResetForTests(); }
    void TearDown() override {
        SDKManager::ResetForTests();
        StartupHooks::Clear();
    }
};

TEST_F(SDKManagerTest, InitWithoutConfigurationRunsOnceQuietly) {
    testsupport::LogCapture log;
    EXPECT_FALSE(SDKManager::isInit);
    SDKManager::Init();
    EXPECT_TRUE(SDKManager::isInit);
    SDKManager::Init();
    EXPECT_TRUE(SDKManager::isInit);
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
    StartupHooks::SDKManagerInit();
    EXPECT_TRUE(SDKManager::isInit);
}
