#pragma once
// The framework's entry for buying a product with real money: keeps the
// products, chooses the pay platform (asking the game when the channel
// offers several), asks the real-name layer whether the player may spend
// the price, hands the purchase to the SDK facade and passes every outcome
// to the game as a PayResult. Static; EventAdd runs once at start-up. Main
// thread only.

#include <memory>
#include <optional>
#include <vector>

#include "app/CallBack.h"
#include "netfw/PayLimitEvents.h"
#include "netfw/SDKRecords.h"
#include "netfw/controllers/LoginMessages.h"
#include "netfw/controllers/PayResult.h"

class StorePayController {
public:
    static inline std::optional<User> user;
    static inline CallBack<const PayResult&> OnPayCallBack;
    static inline CallBack<std::shared_ptr<LocalizedGoodsInfo>, std::vector<std::shared_ptr<PayPlatformInfo>>>
        NeedSelectPayPlatformCallBack;
    static inline CallBack<std::shared_ptr<LocalizedGoodsInfo>, std::shared_ptr<PayPlatformInfo>>
        OnSelectPayPlatformCallBack;
    static inline std::optional<std::vector<std::shared_ptr<LocalizedGoodsInfo>>> productDefinitions;
    static inline std::shared_ptr<LocalizedGoodsInfo> m_goodsInfo;
    static inline std::shared_ptr<PayPlatformInfo> m_payPlatform;

    static void EventAdd();
    static void Init(const std::vector<std::shared_ptr<LocalizedGoodsInfo>>& products);
    static std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodID);
    static void Pay(const std::string& goodID);
    static void SelectPayPlatform(const std::shared_ptr<LocalizedGoodsInfo>& goods);
    static void OnOnSelectPayPlatform(std::shared_ptr<LocalizedGoodsInfo> goods, std::shared_ptr<PayPlatformInfo> platform);

    static void OnVerificationResultCallBack(const PayResult& result);
    // A successful login keeps the user and claims that user's pending orders.
    static void OnUserLogin(const UserLogin2Client& reply);
    static void OnGoodsInfoCallBack(const GoodsInfoFromSDK& info);
    static void OnCheckPayLimitResult(const CheckPayLimitResultEvent& e, const ObjectArray& args);

    static void ResetForTests();

private:
    // A spending check is under way for m_goodsInfo; only one answer acts.
    static inline bool s_awaitingLimit = false;
};
