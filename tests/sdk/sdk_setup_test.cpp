#include <gtest/gtest.h>

#include "app/Upward.h"
#include "netfw/flow/IChannelProperties.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/SdkSetup.h"
#include "ui/IGuideChannel.h"

// The guide asks the SDK layer through the channel the installer registers.
TEST(SdkSetup, InstallRegistersTheGuideChannel) {
    SdkSetup::Install();
    SDKManagerNew::isRePackage = false;
    EXPECT_FALSE(CallUpward(&IGuideChannel::IsRePackage));
    EXPECT_EQ(CallUpward(&IGuideChannel::GetProperties, std::string("CloseGuide"), std::string("false")), "false");
    SDKManagerNew::isRePackage = true;
    EXPECT_TRUE(CallUpward(&IGuideChannel::IsRePackage));
    SDKManagerNew::isRePackage = false;
}

// The boot flow reads channel properties through the SDK facade.
TEST(SdkSetup, InstallRegistersTheChannelProperties) {
    SdkSetup::Install();
    EXPECT_EQ(ChannelProperty("ChannelName", "none"), "none");
    EXPECT_EQ(CallUpward(&IChannelProperties::GetProperties, std::string("NetworkID"), std::string("1")), "1");
}
