#pragma once
// The service contracts of the SDK layer, each with the default behaviour of
// its operations. Providers override what they support. A service created by
// the registry is constructed with its configured public fields, gets Init
// once, ExtraInit whenever a caller hands second-stage data, then requests.
// Main thread only.
//
// Contents: SDKInterfaceBase, LoginInterface, PayInterface, ADInterface,
// LogInterface, RealNameInterface, ShareInterface, OtherSDKInterface.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "engine/Application.h"
#include "netfw/SDKRecords.h"

class SDKInterfaceBase {
public:
    virtual ~SDKInterfaceBase() = default;
    std::string m_SDKName;  // the key of every lookup by name

    virtual void Init() {}
    // The platforms the service is offered on: by default the running one.
    virtual std::vector<engine::RuntimePlatform> GetPlatform() { return {engine::Application::platform}; }
    virtual void ExtraInit(const std::string& tag) { (void)tag; }
};

class LoginInterface : public SDKInterfaceBase {
public:
    virtual LoginPlatform GetLoginPlatform() { return LoginPlatform::Tourist; }
    virtual void Login(const std::string& tag) { (void)tag; }
    virtual void LoginOut(const std::string& tag) { (void)tag; }
    // Stamps the service's platform on the record and raises the facade's login callback.
    void LoginCallBack(OnLoginInfo info);
};

class PayInterface : public SDKInterfaceBase {
public:
    std::vector<std::shared_ptr<LocalizedGoodsInfo>> productDefinitions;

    // Names the service after its store.
    void Init() override;
    // A non-empty tag replaces the product list (a JSON array of product
    // definitions); then the plain ExtraInit runs.
    void ExtraInit(const std::string& tag) override;
    virtual StoreName GetStoreName() { return StoreName::None; }
    virtual void ExtraInit() {}
    virtual void Pay(PayInfo payInfo) { (void)payInfo; }
    // Called once the server has accepted a purchase.
    virtual void ConfirmPay(const std::string& goodsID, const std::string& tag, const std::string& storeName) {
        (void)goodsID, (void)tag, (void)storeName;
    }
    // The first definition of that id; null when none.
    virtual std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID);
    virtual std::string GetUserID() { return "userID"; }
    virtual std::vector<std::shared_ptr<LocalizedGoodsInfo>> GetAllGoodsInfo() { return productDefinitions; }

    // Raises the facade's pay callback.
    void PayCallBack(const OnPayInfo& info);
    // The goods type of that id; NORMAL (and an error log) when undefined.
    GoodsType GetGoodType(const std::string& goodID);
};

class ADInterface : public SDKInterfaceBase {
public:
    CallBack<> m_ADLoadFinish;  // declared, not used

    virtual void LoadAD(ADType adType, const std::string& tag) { (void)adType, (void)tag; }
    virtual void PlayAD(ADType adType, const std::string& tag) { (void)adType, (void)tag; }
    virtual void CloseAD(ADType adType, const std::string& tag) { (void)adType, (void)tag; }
    virtual bool IsLoaded(ADType adType, const std::string& tag) {
        (void)adType, (void)tag;
        return true;
    }
};

using StringMap = std::map<std::string, std::string>;

class LogInterface : public SDKInterfaceBase {
public:
    virtual void Log(const std::string& eventID, const StringMap& data) { (void)eventID, (void)data; }
    virtual void LogLogin(const std::string& accountID, const StringMap& data) { (void)accountID, (void)data; }
    virtual void LogLoginOut(const std::string& accountID) { (void)accountID; }
    virtual void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                        const std::string& currency, const std::string& payment) {
        (void)orderID, (void)goodsID, (void)count, (void)price, (void)currency, (void)payment;
    }
    virtual void LogPaySuccess(const std::string& orderID) { (void)orderID; }
    virtual void LogRewardVirtualCurrency(float count, const std::string& reason) { (void)count, (void)reason; }
    virtual void LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price) {
        (void)goodsID, (void)num, (void)price;
    }
    virtual void LogUseItem(const std::string& goodsID, int num) { (void)goodsID, (void)num; }
};

class RealNameInterface : public SDKInterfaceBase {
public:
    virtual void OnLogin(const std::string& userID) { (void)userID; }
    virtual void OnLogout() {}
    virtual RealNameStatus GetRealNameType() { return RealNameStatus::NotNeed; }
    virtual bool IsAdult() { return true; }
    // -1: no value.
    virtual int GetTodayOnlineTime() { return -1; }
    virtual void StartRealNameAttestation() {}
    // By default answers "no limit" through the facade's pay-limit callback.
    virtual void CheckPayLimit(int payAmount);
    virtual void LogPayAmount(int payAmount) { (void)payAmount; }
    // Raises the facade's forced-logout callback.
    void RealNameLogoutCallBack();
};

class ShareInterface : public SDKInterfaceBase {
public:
    virtual void Share(const std::string& content) { (void)content; }
};

// A miscellaneous service does its work in its own Init and ExtraInit.
class OtherSDKInterface : public SDKInterfaceBase {};
