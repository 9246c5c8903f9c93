#pragma once
// The store-bound payment channels. Most ask the server for a prepaid order
// for their own store, then pay it through the native SDK; some keep the
// order pending until the server confirms it, some watch for a channel that
// never answers. A channel whose store the channel package does not offer
// ("StoreName" property) stays inert. Main thread only.
//
// Contents: PrepayChannelPay (the shared road), WXPayClass, vivoPayClass,
// IAppPayClass, UCPayClass, HuaWeiPayClass, P4399PayClass, OppoPayClass,
// DefaultIAPImplement, PayStoreIAPImplement.

#include <memory>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "sdk/SDKInterfaces.h"
#include "sdk/providers/PayWatchdog.h"

struct PrePay2Client;

// The shared road of the prepay channels.
class PrepayChannelPay : public PayInterface {
public:
    // Channel values that the scheme entry's content may set; Init replaces
    // them with the channel's property file values. The merchant secret is
    // never written or logged.
    std::string appid;
    std::string mchID;
    std::string appSecret;

    std::vector<engine::RuntimePlatform> GetPlatform() override;
    void Pay(PayInfo payInfo) override;
    void ConfirmPay(const std::string& goodsID, const std::string& orderID, const std::string& SDKName) override;
    std::string GetUserID() override;
    void OnPrePay(const PrePay2Client& e, const ObjectArray& args);
    // Reports a native result of this channel's store as its own purchase
    // result (WeChat, vivo and IAppPay; nothing in the system calls it).
    void SetPayResult(const OnPayInfo& info);
    const PayWatchdog* watchdog() const { return m_watchdog.get(); }

protected:
    struct Traits {
        const char* initLog = nullptr;   // warning when initialised
        const char* payLog = "";         // "send ...----message-----"
        const char* prePayLog = nullptr; // "OnPrePay=========：" suffix
        const char* propertyFile = nullptr;  // channel values file, or none
        bool pending = false;            // keep the order pending until confirmed
        bool watchdog = false;
        bool confirmClears = false;      // ConfirmPay clears pending orders
        const char* resultLog = nullptr; // SetPayResult's "...Result======"
    };
    virtual Traits traits() const = 0;
    // Init after the contract's: only when the channel offers the store.
    void InitChannel();
    // Pays the accepted prepaid order through the native SDK.
    virtual void PayPrepaid(const PrePay2Client& e);

    PayInfo m_payInfo;
    std::string m_mchOrderID;  // the merchant order of the last accepted prepay
    bool m_awaitingPrePay = false;
    std::unique_ptr<PayWatchdog> m_watchdog;
    // Subscriptions do nothing once the service is gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

class WXPayClass : public PrepayChannelPay {
public:
    std::string mch_orderID;
    void Init() override;
    StoreName GetStoreName() override { return StoreName::WX; }
    void IndentListener(const std::string& goodsID, const std::string& orderID, const std::string& prepayID,
                        float price);

protected:
    Traits traits() const override;
    void PayPrepaid(const PrePay2Client& e) override;
};

class vivoPayClass : public PrepayChannelPay {
public:
    void Init() override;
    StoreName GetStoreName() override { return StoreName::VIVO; }

protected:
    Traits traits() const override;
};

class IAppPayClass : public PrepayChannelPay {
public:
    void Init() override;
    StoreName GetStoreName() override { return StoreName::IAppPay; }

protected:
    Traits traits() const override;
};

class UCPayClass : public PrepayChannelPay {
public:
    void Init() override;
    StoreName GetStoreName() override { return StoreName::UC; }

protected:
    Traits traits() const override;
};

class HuaWeiPayClass : public PrepayChannelPay {
public:
    void Init() override;
    StoreName GetStoreName() override { return StoreName::HuaWei; }

protected:
    Traits traits() const override;
};

// Pays through the native SDK at once, without prepay, under the watchdog.
class P4399PayClass : public PayInterface {
public:
    void Init() override;
    std::vector<engine::RuntimePlatform> GetPlatform() override;
    StoreName GetStoreName() override { return StoreName::m4399; }
    void Pay(PayInfo payInfo) override;
    const PayWatchdog* watchdog() const { return m_watchdog.get(); }

private:
    PayInfo m_payInfo;
    std::unique_ptr<PayWatchdog> m_watchdog;
};

// Pays through the native SDK at once; the channel's own result reports.
class OppoPayClass : public PayInterface {
public:
    std::vector<engine::RuntimePlatform> GetPlatform() override;
    StoreName GetStoreName() override { return StoreName::OPPO; }
    void Pay(PayInfo payInfo) override;
};

// No payment channel behind it: every payment is reported as failed.
class DefaultIAPImplement : public PayInterface {
public:
    void Pay(PayInfo payInfo) override;
};

// A store named by the scheme entry's content; pays nothing itself.
class PayStoreIAPImplement : public PayInterface {
public:
    StoreName storeName = StoreName::None;
    StoreName GetStoreName() override { return storeName; }
};
