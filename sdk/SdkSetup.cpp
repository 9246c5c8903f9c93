#include "sdk/SdkSetup.h"

#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "netfw/flow/IChannelProperties.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/realname/RealNameManager.h"
#include "ui/IGuideChannel.h"

namespace {
// The guide's channel questions, answered by the SDK facade.
class SdkGuideChannel : public IGuideChannel {
public:
    bool IsRePackage() override { return SDKManagerNew::isRePackage; }
    std::string GetProperties(const std::string& key, const std::string& defaultValue) override {
        return SDKManager::GetProperties(key, defaultValue);
    }
};
SdkGuideChannel s_guideChannel;

// The boot flow's channel properties, answered by the SDK facade.
class SdkChannelProperties : public IChannelProperties {
public:
    std::string GetProperties(const std::string& key, const std::string& defaultValue) override {
        return SDKManager::GetProperties(key, defaultValue);
    }
};
SdkChannelProperties s_channelProperties;
}  // namespace

void SdkSetup::Install() {
    StartupHooks::SDKManagerInit = [] { SDKManager::Init(); };
    RegisterUpward<IGuideChannel>(&s_guideChannel);
    RegisterUpward<IChannelProperties>(&s_channelProperties);
    // Spending checks are answered from the start, whether or not the SDK layer is configured.
    RealNameManager::GetInstance();
}
