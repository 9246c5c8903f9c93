#pragma once
// Carries a payment result from the facade's pay callback to the server and
// back: failures go straight to the result callback, successes to the
// receipt verifier; the server's verdict becomes a PayResult and, when
// accepted, the channel's confirmation. A purchase is delivered only on the
// server's verdict, and one order (receipt, else order id) has one final
// outcome: the first verdict or channel failure. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/CallBack.h"
#include "engine/TypeRegistry.h"
#include "netfw/SDKRecords.h"
#include "netfw/controllers/StorePayMessages.h"

class PaymentVerificationInterface {
public:
    virtual ~PaymentVerificationInterface() = default;
    virtual void Init() {}
    virtual void CheckRecipe(const OnPayInfo& info) = 0;
};

class PaymentVerificationManager {
public:
    static inline std::shared_ptr<PaymentVerificationInterface> verificationInterface;
    static inline CallBack<const PayResult&> onVerificationResultCallBack;

    // Stores and starts the verifier; subscribes PayCallBack to the facade's pay callback.
    static void Init(std::shared_ptr<PaymentVerificationInterface> verifier);
    static void PayCallBack(const OnPayInfo& info);
    static void OnVerificationResult(int code, const std::string& goodsID, bool repeatReceipt,
                                     const std::string& receipt, const std::string& error, StoreName storeName);

    static void ResetForTests();

private:
    // Orders (receipt, else order id) that already had their final outcome.
    static inline std::set<std::string> s_decidedReceipts;
};

// Verifies a receipt with the game's framework server through the resend queue.
class NetworkVerificationImplement : public PaymentVerificationInterface {
public:
    // Receipt to the request sent for it; entries are never removed.
    static inline std::map<std::string, StoreBuyGoods2Server> goodsPayInfo;

    void Init() override;
    void CheckRecipe(const OnPayInfo& info) override;
    static void SetBuyResendMessage(const StoreBuyGoods2Server& msg, bool noSend);
    void OnReceiveMsgCallBack(const engine::ObjectPtr& reply);
    static StoreBuyGoods2Server GetGoodsPayInfo(const std::string& receipt);
    static void SaveGoodsPayInfo(const std::string& receipt, const StoreBuyGoods2Server& msg);
};
