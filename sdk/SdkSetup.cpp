#include "sdk/SdkSetup.h"

#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "netfw/ISdkFacade.h"
#include "netfw/controllers/LoginGameController.h"
#include "netfw/controllers/StorePayMessages.h"
#include "netfw/flow/IChannelProperties.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "sdk/purchase/PayReSend.h"
#include "sdk/purchase/PaymentVerificationManager.h"
#include "sdk/purchase/ResendMessageManager.h"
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

// The framework controllers' view of the SDK layer.
class SdkFacade : public ISdkFacade {
public:
    std::string GetProperties(const std::string& key, const std::string& defaultValue) override {
        return SDKManager::GetProperties(key, defaultValue);
    }
    void LoginByPlatform(LoginPlatform platform, const std::string& tag) override {
        SDKManager::LoginByPlatform(platform, tag);
    }
    void LoginOut(const std::string& SDKName, const std::string& tag) override { SDKManager::LoginOut(SDKName, tag); }
    LoginCallBackT* LoginCallBackOf() override { return &SDKManager::LoginCallBack; }
    ::GoodsInfoCallBack* GoodsInfoCallBackOf() override { return &SDKManager::s_goodsInfoCallBack; }
    void SetUserID(const std::string& userID) override { SDKManager::UserID = userID; }
    void Log(const std::string& eventID, const std::map<std::string, std::string>& data) override {
        SDKManager::Log(eventID, data);
    }
    void LogLogin(const std::string& accountID) override { SDKManager::LogLogin(accountID, {}); }
    void ExtraInitPay(const std::string& tag) override { SDKManager::ExtraInit(SDKType::Pay, std::nullopt, tag); }
    std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag) override {
        return SDKManager::GetGoodsInfo(goodsID, tag);
    }
    std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos() override {
        return SDKManager::GetAllPayPlatformInfos();
    }
    void Pay(const PayInfo& payInfo) override { SDKManager::Pay(payInfo); }
    void Pay(const std::string& SDKName, const PayInfo& payInfo) override { SDKManager::Pay(SDKName, payInfo); }
    void InitPaymentVerification() override {
        PaymentVerificationManager::Init(std::make_shared<NetworkVerificationImplement>());
    }
    CallBack<const PayResult&>* VerificationResultCallBack() override {
        return &PaymentVerificationManager::onVerificationResultCallBack;
    }
    void ReSendPay() override { PayReSend::Instance().ReSendPay(); }
    void InitResend() override { ResendMessageManager::Init(); }
    void SetStartResend(bool on) override { ResendMessageManager::startResend = on; }
    void CheckPayLimit(float price) override {
        RealNameManager::GetInstance().CheckPayLimit(RealNameManager::PriceToCents(price));
    }
};
SdkFacade s_sdkFacade;

void NeedLogout() { LoginGameController::Logout(); }
}  // namespace

void SdkSetup::Install() {
    StartupHooks::SDKManagerInit = [] { SDKManager::Init(); };
    RegisterUpward<IGuideChannel>(&s_guideChannel);
    RegisterUpward<IChannelProperties>(&s_channelProperties);
    RegisterUpward<ISdkFacade>(&s_sdkFacade);
    // The real-name service's logout demand logs the player out of the server.
    RealNameManager::s_onNeedLogout.Remove(&NeedLogout);
    RealNameManager::s_onNeedLogout.Add(&NeedLogout);
    // Spending checks are answered from the start, whether or not the SDK layer is configured.
    RealNameManager::GetInstance();
}
