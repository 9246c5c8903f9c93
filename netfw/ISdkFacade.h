#pragma once
// What the framework controllers ask of the SDK layer, which sits above:
// the facade's login, payment, analytics and property operations, the
// purchase verification and resend queues, and the real-name spending
// check. The SDK layer implements it and registers its instance at start-up
// (RegisterUpward<ISdkFacade>); without one (logged once) every call does
// nothing and answers its default. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "netfw/SDKCallBacks.h"
#include "netfw/SDKEnums.h"
#include "netfw/SDKRecords.h"

class PayResult;

class ISdkFacade {
public:
    static constexpr const char* c_serviceName = "ISdkFacade";
    virtual ~ISdkFacade() = default;

    // Facade (SDKManager).
    virtual std::string GetProperties(const std::string& key, const std::string& defaultValue) = 0;
    virtual void LoginByPlatform(LoginPlatform platform, const std::string& tag) = 0;
    virtual void LoginOut(const std::string& SDKName, const std::string& tag) = 0;
    // The facade's login result callback (the controllers subscribe to it).
    virtual LoginCallBackT* LoginCallBackOf() = 0;
    virtual ::GoodsInfoCallBack* GoodsInfoCallBackOf() = 0;
    virtual void SetUserID(const std::string& userID) = 0;
    virtual void Log(const std::string& eventID, const std::map<std::string, std::string>& data) = 0;
    virtual void LogLogin(const std::string& accountID) = 0;
    virtual void ExtraInitPay(const std::string& tag) = 0;
    virtual std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag) = 0;
    virtual std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos() = 0;
    virtual void Pay(const PayInfo& payInfo) = 0;
    virtual void Pay(const std::string& SDKName, const PayInfo& payInfo) = 0;

    // Purchase verification (PaymentVerificationManager with the network
    // verifier) and its result callback; the pending-order resend.
    virtual void InitPaymentVerification() = 0;
    virtual CallBack<const PayResult&>* VerificationResultCallBack() = 0;
    virtual void ReSendPay() = 0;

    // The resend queue (ResendMessageManager).
    virtual void InitResend() = 0;
    virtual void SetStartResend(bool on) = 0;

    // The real-name layer's spending check of a price in currency units.
    virtual void CheckPayLimit(float price) = 0;
};

// The channel property through the registered facade; without one (logged
// once) the default.
std::string SdkProperty(const std::string& key, const std::string& defaultValue);
