/*
 * Carries a purchase from a product id to a PayResult. Pay checks the user and the product,
 * SelectPayPlatform settles the platform, OnOnSelectPayPlatform stores both and asks for the
 * spending check, and OnCheckPayLimitResult either refuses or starts the SDK payment. The steps
 * are joined by callbacks and events, so the chosen goods, the platform and the waiting flag are
 * shared static state. EventAdd must run before the first login and Init before a choice of
 * platform can come back through OnSelectPayPlatformCallBack.
 */
#include "netfw/controllers/StorePayController.h"

#include "app/GlobalEvent.h"
#include "app/JsonUtils.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "netfw/ErrorCodeDefine.h"
#include "netfw/ISdkPay.h"
#include "netfw/ISdkRealName.h"
#include "netfw/ISdkVerification.h"
#include "netfw/flow/IChannelProperties.h"
#include "netfw/controllers/LoginGameController.h"

namespace {

// Adding and removing both build their handle here, so that they name the same function.
EventHandleT<CheckPayLimitResultEvent> LimitHandle() {
    return EventHandleT<CheckPayLimitResultEvent>(&StorePayController::OnCheckPayLimitResult);
}

void Outcome(const PayResult& result) { StorePayController::OnVerificationResultCallBack(result); }

std::string GoodsIdOf(const std::shared_ptr<LocalizedGoodsInfo>& goods) { return goods ? goods->goodsID : ""; }

}  // namespace

void StorePayController::EventAdd() {
    CallUpward(&ISdkVerification::InitPaymentVerification);
    // Each subscription in this method is removed before it is added, so a repeated call leaves
    // one of each. A doubled one here would report the same payment to the game twice.
    if (auto* cb = CallUpward(&ISdkVerification::VerificationResultCallBack)) {
        cb->Remove(&StorePayController::OnVerificationResultCallBack);
        cb->Add(&StorePayController::OnVerificationResultCallBack);
    }
    LoginGameController::OnUserLogin.Remove(&StorePayController::OnUserLogin);
    LoginGameController::OnUserLogin.Add(&StorePayController::OnUserLogin);
    GlobalEvent::RemoveTypeEvent<CheckPayLimitResultEvent>(LimitHandle());
    GlobalEvent::AddTypeEvent<CheckPayLimitResultEvent>(LimitHandle());
}

void StorePayController::Init(const std::vector<std::shared_ptr<LocalizedGoodsInfo>>& products) {
    // The JSON is made from copies of the records, with null entries left out. The list stored
    // below keeps the original pointers, nulls included, which is why the lookups test each entry.
    std::vector<LocalizedGoodsInfo> plain;
    for (const auto& p : products)
        if (p) plain.push_back(*p);
    const std::string json = JsonUtils::ToJson(plain);
    engine::Debug::Log("商店初始化：" + json);
    productDefinitions = products;
    engine::Debug::Log("支付商店初始化");
    CallUpward(&ISdkPay::ExtraInitPay, json);
    CallUpward(&ISdkVerification::ReSendPay);
    OnSelectPayPlatformCallBack.Remove(&StorePayController::OnOnSelectPayPlatform);
    OnSelectPayPlatformCallBack.Add(&StorePayController::OnOnSelectPayPlatform);
    if (auto* cb = CallUpward(&ISdkPay::GoodsInfoCallBackOf)) {
        cb->Remove(&StorePayController::OnGoodsInfoCallBack);
        cb->Add(&StorePayController::OnGoodsInfoCallBack);
    }
}

// Gives null before Init as well as for an unknown id; with duplicate ids the first entry wins.
std::shared_ptr<LocalizedGoodsInfo> StorePayController::GetGoodsInfo(const std::string& goodID) {
    if (!productDefinitions) return nullptr;
    for (const auto& p : *productDefinitions)
        if (p && p->goodsID == goodID) return p;
    return nullptr;
}

void StorePayController::OnGoodsInfoCallBack(const GoodsInfoFromSDK& info) {
    if (!productDefinitions) return;
    for (const auto& p : *productDefinitions) {
        if (!p || p->goodsID != info.goodsId) continue;
        engine::Debug::LogWarning("GetGoodsInfoFromSDK =====id:" + info.goodsId + "=====price:" +
                                  info.localizedPriceString);
        // The record is shared with the caller's list, so the new text shows there too. The
        // numeric localizedPrice is left as it was.
        p->localizedPriceString = info.localizedPriceString;
        return;
    }
}

void StorePayController::Pay(const std::string& goodID) {
    if (!user) {
        engine::Debug::LogError("未登录，不能支付！");
        Outcome(PayResult(ErrorCodeDefine::StroePay_NoLogin, goodID, "No login!"));
        return;
    }
    // The product comes from the pay services, not from productDefinitions, so an entry passed to
    // Init is not enough to make it purchasable.
    std::shared_ptr<LocalizedGoodsInfo> goods = CallUpward(&ISdkPay::GetGoodsInfo, goodID, "");
    if (!goods) {
        // A product the pay services do not know cannot be bought.
        engine::Debug::LogError("Pay error: no goods ->" + goodID + "<-");
        Outcome(PayResult(ErrorCodeDefine::StorePay_ErrorGoodsID, goodID, "No Goods"));
        return;
    }
    SelectPayPlatform(goods);
}

void StorePayController::SelectPayPlatform(const std::shared_ptr<LocalizedGoodsInfo>& goods) {
    const auto platform = engine::Application::platform;
    // Outside Android and the Windows editor there is no choice to make: a default PayPlatformInfo
    // goes straight on to the spending check.
    if (platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::WindowsEditor) {
        OnOnSelectPayPlatform(goods, std::make_shared<PayPlatformInfo>());
        return;
    }
    const auto platforms = CallUpward(&ISdkPay::GetAllPayPlatformInfos);
    if (platforms.size() == 1) {
        OnOnSelectPayPlatform(goods, platforms[0]);
        return;
    }
    if (platforms.empty()) {
        Outcome(PayResult(-9, GoodsIdOf(goods), "No Pay Platform"));
        engine::Debug::LogError("SelectPayPlatform error: no Pay Platform ->" +
                                ChannelProperty("StoreName", "--"));
        return;
    }
    // The purchase pauses here. The game resumes it by invoking OnSelectPayPlatformCallBack with
    // the same goods and the chosen platform, which Init has connected to OnOnSelectPayPlatform.
    if (NeedSelectPayPlatformCallBack) {
        NeedSelectPayPlatformCallBack.Invoke(goods, platforms);
        return;
    }
    engine::Debug::LogError(
        "请监听 StorePayController.NeedSelectPayPlatformCallBack , 并在回调时打开选择支付方式的界面。 "
        "玩家选择支付方式后， 再调用StorePayController.OnSelectPayPlatformCallBack 通知框架");
    engine::Debug::LogError("为了不卡住流程， 暂时默认调用第一个支付方式");
    // With nobody to ask, the first platform is taken through the same callback the game would
    // use. It is empty until something subscribes, as Init does, and then the attempt ends with
    // -11.
    if (OnSelectPayPlatformCallBack) {
        OnSelectPayPlatformCallBack.Invoke(goods, platforms[0]);
        return;
    }
    Outcome(PayResult(-11, GoodsIdOf(goods), "Pay Platform CallBack Null"));
    engine::Debug::LogError("OnSelectPayPlatformCallBack error: null");
}

void StorePayController::OnOnSelectPayPlatform(std::shared_ptr<LocalizedGoodsInfo> goods,
                                               std::shared_ptr<PayPlatformInfo> platform) {
    // A null platform means that nothing was chosen, and ends the attempt with -10; GoodsIdOf lets
    // this work even when goods is null too.
    if (!platform) {
        Outcome(PayResult(-10, GoodsIdOf(goods), "No Select Pay Platform"));
        return;
    }
    if (!goods) {
        engine::Debug::LogError("OnOnSelectPayPlatform error: no goods");
        return;
    }
    m_goodsInfo = std::move(goods);
    m_payPlatform = std::move(platform);
    engine::Debug::Log("OnOnSelectPayPlatform SDK： " + m_payPlatform->SDKName + " tag:" +
                       m_payPlatform->payPlatformTag);
    // Set before the request, because an answer arriving during the call would otherwise be
    // dropped by the guard in OnCheckPayLimitResult. The answer is applied to the goods and
    // platform stored just above.
    s_awaitingLimit = true;
    CallUpward(&ISdkRealName::CheckPayLimit, m_goodsInfo->localizedPrice);
}

void StorePayController::OnCheckPayLimitResult(const CheckPayLimitResultEvent& e, const ObjectArray&) {
    engine::Debug::Log("OnCheckPayLimitResult SDK： " + engine::TypeRegistry::EnumName(e.payLimitType));
    // One answer per chosen purchase: a second answer would pay twice.
    if (!s_awaitingLimit || !m_goodsInfo || !m_payPlatform) return;
    // Each case clears the flag before it acts, so a repeated event stops at the guard. A value
    // outside the three cases leaves the flag set, and a later answer can still decide the
    // purchase.
    switch (e.payLimitType) {
        case PayLimitType::ChildLimit:
            s_awaitingLimit = false;
            Outcome(PayResult(-21, m_goodsInfo->goodsID, "今日消费已超出未成年限制"));
            return;
        case PayLimitType::NoRealName:
            s_awaitingLimit = false;
            Outcome(PayResult(-22, m_goodsInfo->goodsID, "请完成实名制认证后重试"));
            return;
        case PayLimitType::None: {
            s_awaitingLimit = false;
            PayInfo info(m_goodsInfo->goodsID, m_goodsInfo->localizedTitle, m_payPlatform->payPlatformTag,
                         GoodsType::NORMAL, "", m_goodsInfo->localizedPrice, m_goodsInfo->isoCurrencyCode,
                         user ? user->userID : "", m_payPlatform->SDKName);
            // Pay is overloaded, so the casts pick the version: Android also names the SDK in the
            // call, other platforms pass the info alone. No outcome is reported here; it arrives
            // later through OnVerificationResultCallBack.
            if (engine::Application::platform == engine::RuntimePlatform::Android)
                CallUpward(static_cast<void (ISdkPay::*)(const std::string&, const PayInfo&)>(&ISdkPay::Pay),
                           m_payPlatform->SDKName, info);
            else
                CallUpward(static_cast<void (ISdkPay::*)(const PayInfo&)>(&ISdkPay::Pay), info);
            return;
        }
    }
}

// Local refusals, by way of Outcome, and the verification layer's results both leave through this
// method. Without a listener on OnPayCallBack the code is just logged.
void StorePayController::OnVerificationResultCallBack(const PayResult& result) {
    engine::Debug::Log("支付返回：" + std::to_string(result.code));
    if (OnPayCallBack) OnPayCallBack.Invoke(result);
}

void StorePayController::OnUserLogin(const UserLogin2Client& reply) {
    // A failed login leaves the previous user in place. Relogin replies are not filtered out, so a
    // reconnection also claims pending orders.
    if (reply.code != 0) return;
    user = reply.user;
    // Pending orders are tagged with their user: those of a user who logs in
    // after Init are claimed now, not only at the next Init.
    CallUpward(&ISdkVerification::ReSendPay);
}

// Drops the user, the products and the callback subscriptions, so EventAdd, Init and a login are
// needed again before a purchase can run.
void StorePayController::ResetForTests() {
    GlobalEvent::RemoveTypeEvent<CheckPayLimitResultEvent>(LimitHandle());
    LoginGameController::OnUserLogin.Remove(&StorePayController::OnUserLogin);
    user.reset();
    OnPayCallBack.Clear();
    NeedSelectPayPlatformCallBack.Clear();
    OnSelectPayPlatformCallBack.Clear();
    productDefinitions.reset();
    m_goodsInfo.reset();
    m_payPlatform.reset();
    s_awaitingLimit = false;
}
