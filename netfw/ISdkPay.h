#pragma once
// The SDK layer's payment as the framework controllers use it: the pay
// services' extra start-up, goods and platform information and the payment
// itself. The SDK layer implements it and registers its instance at start-up
// (SdkSetup::Install); calls go through CallUpward<ISdkPay>. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "netfw/SDKCallBacks.h"
#include "netfw/SDKRecords.h"

class ISdkPay {
public:
    static constexpr const char* c_serviceName = "ISdkPay";
    virtual ~ISdkPay() = default;

    // The goods information callback (the controllers subscribe to it).
    virtual ::GoodsInfoCallBack* GoodsInfoCallBackOf() = 0;
    virtual void ExtraInitPay(const std::string& tag) = 0;
    virtual std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag) = 0;
    virtual std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos() = 0;
    virtual void Pay(const PayInfo& payInfo) = 0;
    virtual void Pay(const std::string& SDKName, const PayInfo& payInfo) = 0;
};
