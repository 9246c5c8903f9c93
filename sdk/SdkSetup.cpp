/*
 * Connects the SDK layer to code that knows it only through interfaces. Small stateless adapters
 * forward each interface call to SDKManager, the purchase managers or the real-name manager, and
 * Install registers one file-scope instance of each. Control also runs the other way: the
 * real-name manager's logout demand is routed to the login controller. Install has to run before
 * anything looks up these interfaces or calls the SDK start-up slot.
 */
#include "sdk/SdkSetup.h"

#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "netfw/ISdkAnalytics.h"
#include "netfw/ISdkLogin.h"
#include "netfw/ISdkPay.h"
#include "netfw/ISdkRealName.h"
#include "netfw/ISdkResend.h"
#include "netfw/ISdkVerification.h"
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

// The channel properties of the boot flow and the framework controllers,
// answered by the SDK facade.
class SdkChannelProperties : public IChannelProperties {
public:
    // The same lookup as the guide's adapter, kept as a separate type because each interface is
    // registered under its own key.
    std::string GetProperties(const std::string& key, const std::string& defaultValue) override {
        return SDKManager::GetProperties(key, defaultValue);
    }
};
SdkChannelProperties s_channelProperties;

// The framework controllers' view of the SDK layer, one service each.
class SdkLogin : public ISdkLogin {
public:
    void LoginByPlatform(LoginPlatform platform, const std::string& tag) override {
        SDKManager::LoginByPlatform(platform, tag);
    }
    void LoginOut(const std::string& SDKName, const std::string& tag) override { SDKManager::LoginOut(SDKName, tag); }
    // Hands out the address of the facade's own callback list, so a handler added through the
    // interface sits in the same list the facade holds, not in a copy.
    LoginCallBackT* LoginCallBackOf() override { return &SDKManager::LoginCallBack; }
};
SdkLogin s_sdkLogin;

class SdkPay : public ISdkPay {
public:
    ::GoodsInfoCallBack* GoodsInfoCallBackOf() override { return &SDKManager::s_goodsInfoCallBack; }
    // Limits the facade's extra initialisation to the payment type; the other SDK types are not
    // asked for here.
    void ExtraInitPay(const std::string& tag) override { SDKManager::ExtraInit(SDKType::Pay, std::nullopt, tag); }
    std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag) override {
        return SDKManager::GetGoodsInfo(goodsID, tag);
    }
    std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos() override {
        return SDKManager::GetAllPayPlatformInfos();
    }
    void Pay(const PayInfo& payInfo) override { SDKManager::Pay(payInfo); }
    void Pay(const std::string& SDKName, const PayInfo& payInfo) override { SDKManager::Pay(SDKName, payInfo); }
};
SdkPay s_sdkPay;

class SdkAnalytics : public ISdkAnalytics {
public:
    // Writes the facade's shared user ID, which PrepayChannelPay::GetUserID falls back on when a
    // payment carries no user of its own.
    void SetUserID(const std::string& userID) override { SDKManager::UserID = userID; }
    void Log(const std::string& eventID, const EventMap& data) override { SDKManager::Log(eventID, data); }
    void LogLogin(const std::string& accountID) override { SDKManager::LogLogin(accountID, {}); }
};
SdkAnalytics s_sdkAnalytics;

class SdkVerification : public ISdkVerification {
public:
    void InitPaymentVerification() override {
        // The verification manager gets its network implementation here, so the framework can
        // start verification without knowing that class.
        PaymentVerificationManager::Init(std::make_shared<NetworkVerificationImplement>());
    }
    CallBack<const PayResult&>* VerificationResultCallBack() override {
        return &PaymentVerificationManager::onVerificationResultCallBack;
    }
    void ReSendPay() override { PayReSend::Instance().ReSendPay(); }
};
SdkVerification s_sdkVerification;

class SdkResend : public ISdkResend {
public:
    void InitResend() override { ResendMessageManager::Init(); }
    // Sets a shared flag on the resend manager and does nothing else; InitResend is a separate
    // call.
    void SetStartResend(bool on) override { ResendMessageManager::startResend = on; }
};
SdkResend s_sdkResend;

class SdkRealName : public ISdkRealName {
public:
    void CheckPayLimit(float price) override {
        // The interface takes a price as a float while the real-name manager's check takes cents,
        // so the amount is converted before it is passed on.
        RealNameManager::GetInstance().CheckPayLimit(RealNameManager::PriceToCents(price));
    }
};
SdkRealName s_sdkRealName;

// A named function and not a lambda, because Install needs the same address for both Remove and
// Add.
void NeedLogout() { LoginGameController::Logout(); }
}  // namespace

void SdkSetup::Install() {
    // Stores a call for later: SDKManager::Init runs when the start-up slot is invoked, not during
    // Install.
    StartupHooks::SDKManagerInit = [] { SDKManager::Init(); };
    // The registered pointers refer to file-scope objects, so they stay valid after Install
    // returns. A local adapter here would leave a dangling pointer.
    RegisterUpward<IGuideChannel>(&s_guideChannel);
    RegisterUpward<IChannelProperties>(&s_channelProperties);
    RegisterUpward<ISdkLogin>(&s_sdkLogin);
    RegisterUpward<ISdkPay>(&s_sdkPay);
    RegisterUpward<ISdkAnalytics>(&s_sdkAnalytics);
    RegisterUpward<ISdkVerification>(&s_sdkVerification);
    RegisterUpward<ISdkResend>(&s_sdkResend);
    RegisterUpward<ISdkRealName>(&s_sdkRealName);
    // The real-name service's logout demand logs the player out of the server.
    RealNameManager::s_onNeedLogout.Remove(&NeedLogout);
    // Removing the handler before adding it keeps a single subscription if Install runs again;
    // otherwise one demand would call Logout twice.
    RealNameManager::s_onNeedLogout.Add(&NeedLogout);
    // Spending checks are answered from the start, whether or not the SDK layer is configured.
    RealNameManager::GetInstance();
}
