/*
 * Implements one payment service for many stores, with the store taken from each payment's
 * storeName. Init subscribes to prepay replies and goods information, so it must precede Pay and
 * ExtraInit. Pay asks the server for an order, and OnPrePay matches the reply, then records or
 * pays it as the store's SDK settings say. ConfirmPay closes the order afterwards.
 */
#include "sdk/providers/PublicPayClass.h"

#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "netfw/SdkText.h"
#include "sdk/purchase/PayReSend.h"
#include "netfw/controllers/StorePayMessages.h"

void PublicPayClass::Init() {
    m_SDKName = "PublicPayClass";
    std::weak_ptr<char> alive = m_alive;
    GlobalEvent::AddTypeEvent<PrePay2Client>(EventHandleT<PrePay2Client>::Bind(
        m_alive.get(), [this, alive](const PrePay2Client& e, const ObjectArray& args) {
            if (!alive.expired()) OnPrePay(e, args);
        }));
    // Both subscriptions use the address held by m_alive as their owner and test the weak
    // reference, so neither touches a destroyed service.
    SDKManager::s_goodsInfoCallBack.Add(m_alive.get(), [this, alive](const GoodsInfoFromSDK& info) {
        if (!alive.expired()) OnGoodsInfoCallBack(info);
    });
}

std::vector<engine::RuntimePlatform> PublicPayClass::GetPlatform() {
    return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
}

void PublicPayClass::ExtraInit(const std::string& tag) {
    PayInterface::ExtraInit(tag);
    for (const auto& p : productDefinitions) {
        engine::Debug::LogWarning("==============从sdk 获取商品信息：" + p->goodsID);
        // One request goes out per product; the answers come back separately through
        // OnGoodsInfoCallBack.
        SDKManagerNew::GetGoodsInfoFromSDK(p->goodsID);
    }
}

void PublicPayClass::OnGoodsInfoCallBack(const GoodsInfoFromSDK& info) {
    for (auto& p : productDefinitions) {
        // Only the price text of the first product with this ID is updated; an unknown ID changes
        // nothing.
        if (p->goodsID == info.goodsId) {
            p->localizedPriceString = info.localizedPriceString;
            return;
        }
    }
}

void PublicPayClass::Pay(PayInfo payInfo) {
    m_payInfo = std::move(payInfo);
    m_userID = m_payInfo.userID;
    engine::Debug::Log("send publicPay message storeName" + m_payInfo.storeName + " goodsID " + m_payInfo.goodsID);
    // storeName must be the exact StoreName enumerator name, because OnPrePay compares the reply's
    // store with it as text.
    const StoreName store = sdktext::ParseEnum<StoreName>(m_payInfo.storeName);
    m_awaitingPrePay = true;
    PrePay2Service::SendPrePayMsg(store, m_payInfo.goodsID);
}

void PublicPayClass::OnPrePay(const PrePay2Client& e, const ObjectArray&) {
    const std::string storeName = sdktext::Name(e.storeName);
    engine::Debug::LogWarning("OnPrePay=======partnerId==：" + sdktext::Fingerprint(e.prepay_id) + "===" + storeName);
    // Only the reply to this service's own payment acts, and only once.
    if (!m_awaitingPrePay || storeName != m_payInfo.storeName || e.goodsID != m_payInfo.goodsID) return;
    m_awaitingPrePay = false;
    if (e.code != 0) {
        engine::Debug::LogError("OnPrePay refused, code " + std::to_string(e.code) + " goodsID " + e.goodsID);
        OnPayInfo failed(m_payInfo, false, e.storeName);
        failed.error = e.e;
        PayCallBack(failed);
        return;
    }
    // Resending and prepaying are separate settings, so an order may be recorded, paid, both or
    // neither.
    if (SDKManagerNew::GetReSendPay(storeName)) {
        OnPayInfo pending;
        pending.isSuccess = true;
        pending.goodsId = e.goodsID;
        pending.storeName = e.storeName;
        pending.price = m_payInfo.price;
        pending.receipt = e.mch_orderID;
        PayReSend::Instance().AddPrePayID(pending);
    }
    if (SDKManagerNew::GetPrePay(storeName)) {
        // Order and prepay ID are stored first because the native SDK and the watchdog both
        // receive this record, and the watchdog recognises its result by order ID.
        m_payInfo.orderID = e.mch_orderID;
        m_payInfo.prepay_id = e.prepay_id;
        SDKManagerNew::Pay(m_payInfo);
        m_watchdog.Start(m_payInfo, sdktext::ParseEnum<StoreName>(m_payInfo.storeName));
    }
}

void PublicPayClass::ConfirmPay(const std::string& goodsID, const std::string& orderID, const std::string& SDKName) {
    // Drops the local pending record first, then has the named SDK clear its own purchase.
    PayReSend::Instance().ClearPrePayID(orderID);
    engine::Debug::Log("ConfirmPay  : " + goodsID);
    SDKManagerNew::ClearPurchaseBySDK(SDKName, goodsID, orderID);
}

MUSEUM_REGISTER_TYPE(PublicPayClass, PayInterface);
