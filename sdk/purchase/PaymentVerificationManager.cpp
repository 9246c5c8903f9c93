/*
 * Takes a payment result through verification to its final outcome. PayCallBack sends failures
 * straight to OnVerificationResult and hands successes to the verifier; the network verifier
 * queues a StoreBuyGoods2Server request, and the reply that removes it from the queue leads back
 * to OnVerificationResult. The receipt ties the steps together: it keys both the saved requests
 * and the set of decided orders. Init has to run first, since it makes the subscriptions this path
 * depends on.
 */
#include "sdk/purchase/PaymentVerificationManager.h"

#include "app/JsonUtils.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "sdk/SDKManager.h"
#include "netfw/SdkText.h"
#include "sdk/purchase/ResendMessageManager.h"

// The verifier must not be null, as it is used at once. Removing PayCallBack before adding it
// leaves one subscription when Init runs again.
void PaymentVerificationManager::Init(std::shared_ptr<PaymentVerificationInterface> verifier) {
    verificationInterface = std::move(verifier);
    verificationInterface->Init();
    SDKManager::s_payCallBack.Remove(&PaymentVerificationManager::PayCallBack);
    SDKManager::s_payCallBack.Add(&PaymentVerificationManager::PayCallBack);
}

void PaymentVerificationManager::PayCallBack(const OnPayInfo& info) {
    if (!info.isSuccess) {
        engine::Debug::Log("PaymentVerificationManager info.goodsId " + info.goodsId);
        // A failure names its order by receipt, else by order id.
        OnVerificationResult(-1, info.goodsId, false, info.receipt.empty() ? info.orderID : info.receipt, info.error,
                             info.storeName);
        return;
    }
    // This only looks the receipt up; OnVerificationResult enters it when the outcome is known.
    // Stopping here keeps a decided order from being queued for the server again.
    if (!info.receipt.empty() && s_decidedReceipts.count(info.receipt)) {
        engine::Debug::LogWarning("PaymentVerificationManager result of a decided order dropped, receipt " +
                                  sdktext::Fingerprint(info.receipt));
        return;
    }
    if (verificationInterface) verificationInterface->CheckRecipe(info);
}

// The receipt is entered before the callback runs, so a second result arriving from inside the
// callback is already dropped. An empty receipt is not tracked: results without one pass through
// each time.
void PaymentVerificationManager::OnVerificationResult(int code, const std::string& goodsID, bool repeatReceipt,
                                                      const std::string& receipt, const std::string& error,
                                                      StoreName storeName) {
    // One final outcome per order: a verdict or a channel failure for an order
    // that already had one is dropped.
    if (!receipt.empty() && !s_decidedReceipts.insert(receipt).second) {
        engine::Debug::LogWarning("验证回调 repeated verdict dropped, receipt " + sdktext::Fingerprint(receipt));
        return;
    }
    if (onVerificationResultCallBack) {
        PayResult result(code, goodsID, error, storeName);
        engine::Debug::Log("验证回调 code " + std::to_string(code) + " goodsID " + goodsID);
        engine::GuardedCall([&] { onVerificationResultCallBack.Invoke(result); });
    }
    // The game has its result before the channel is told to confirm. Code 0 confirms and returns;
    // code 20203, or another code with repeatReceipt set, confirms and then also reaches the error
    // log; a channel failure (-1, false) only logs.
    if (repeatReceipt || code == 0 || code == PayResult::c_PayCode_repeate) {
        engine::Debug::Log("订单确认" + goodsID);
        SDKManager::ConfirmPay(sdktext::Name(storeName), goodsID, receipt);
        if (code == 0) return;
    }
    engine::Debug::LogError("凭据验证失败！ goodID:" + goodsID);
}

void PaymentVerificationManager::ResetForTests() {
    verificationInterface.reset();
    onVerificationResultCallBack.Clear();
    s_decidedReceipts.clear();
    NetworkVerificationImplement::goodsPayInfo.clear();
}

void NetworkVerificationImplement::Init() {
    // The queue raises this for replies of other types too, so the handler filters by type itself.
    ResendMessageManager::ReceiveMsgCallBack.Add(
        CallBack<const engine::ObjectPtr&>::Bind(this, &NetworkVerificationImplement::OnReceiveMsgCallBack));
}

void NetworkVerificationImplement::CheckRecipe(const OnPayInfo& info) {
    StoreBuyGoods2Server request;
    request.id = info.goodsId;
    // Number 0 marks a first claim; PayReSend sends 1 when it claims a stored order again.
    request.number = 0;
    request.storeName = info.storeName;
    request.receipt = info.receipt;
    SetBuyResendMessage(request, false);
    engine::Debug::LogWarning(sdktext::Name(info.storeName) + " 当前游戏服务器验证");
}

void NetworkVerificationImplement::SetBuyResendMessage(const StoreBuyGoods2Server& msg, bool noSend) {
    // Saved before queueing, so that the reply can find the store name, which StoreBuyGoods2Client
    // does not carry. Nothing is sent here: the queue's Update does that, and skips the entry when
    // noSend is true.
    SaveGoodsPayInfo(msg.receipt, msg);
    ResendMessageManager::AddResendMessage(msg, "StoreBuyGoods2Client", noSend);
}

void NetworkVerificationImplement::OnReceiveMsgCallBack(const engine::ObjectPtr& reply) {
    auto r = reply.As<StoreBuyGoods2Client>();
    if (!r) return;  // another reply type, or one that did not decode
    StoreBuyGoods2Server request;
    if (goodsPayInfo.count(r->receipt) == 0 && ResendMessageManager::removedByReply) {
        // A request queued before a restart: its store comes from the queued request itself.
        JsonUtils::TryFromJson(request, ResendMessageManager::removedByReply->content);
    } else {
        // If neither the map nor the queue knows the receipt, this yields a default request, whose
        // store is StoreName::None.
        request = GetGoodsPayInfo(r->receipt);
    }
    engine::Debug::LogWarning("NetworkVerificationImplement   StoreBuyGoods2Client=========" + r->id +
                              " storeName:" + sdktext::Name(request.storeName));
    PaymentVerificationManager::OnVerificationResult(r->code, r->id, r->repeatReceipt, r->receipt, "",
                                                     request.storeName);
}

StoreBuyGoods2Server NetworkVerificationImplement::GetGoodsPayInfo(const std::string& receipt) {
    auto it = goodsPayInfo.find(receipt);
    if (it != goodsPayInfo.end()) return it->second;
    engine::Debug::LogError("No Found GoodsPayInfo:" + sdktext::Fingerprint(receipt));
    return {};
}

void NetworkVerificationImplement::SaveGoodsPayInfo(const std::string& receipt, const StoreBuyGoods2Server& msg) {
    // The first request saved for a receipt wins; a repeat is logged and leaves the entry as it
    // was.
    if (goodsPayInfo.count(receipt)) {
        engine::Debug::LogError("Repeat GoodsPayInfo:" + sdktext::Fingerprint(receipt));
        return;
    }
    goodsPayInfo[receipt] = msg;
}
