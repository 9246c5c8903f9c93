#pragma once
// The native bridge's generic pay service, appended by the registry when the
// bridge is on: asks the server for a prepaid order, pays it through the
// native SDK when the channel needs a prepay, keeps the order pending when
// the channel resends, watches for a channel that never answers, and
// finishes the purchase once the server has confirmed it. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "sdk/SDKInterfaces.h"
#include "sdk/providers/PayWatchdog.h"

struct PrePay2Client;

class PublicPayClass : public PayInterface {
public:
    void Init() override;
    std::vector<engine::RuntimePlatform> GetPlatform() override;
    using PayInterface::ExtraInit;
    void ExtraInit(const std::string& tag) override;
    StoreName GetStoreName() override { return m_storeName; }
    void Pay(PayInfo payInfo) override;
    void ConfirmPay(const std::string& goodsID, const std::string& orderID, const std::string& SDKName) override;
    std::string GetUserID() override { return m_userID; }

    void OnPrePay(const PrePay2Client& e, const ObjectArray& args);
    void OnGoodsInfoCallBack(const GoodsInfoFromSDK& info);
    const PayWatchdog& watchdog() const { return m_watchdog; }

private:
    PayInfo m_payInfo;
    StoreName m_storeName = StoreName::None;
    std::string m_userID;
    // A payment waits for its prepay reply; one reply acts once.
    bool m_awaitingPrePay = false;
    PayWatchdog m_watchdog;
    // Subscriptions do nothing once the service is gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
