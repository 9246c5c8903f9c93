/*
 * Implements payment channels tied to one store. A prepay channel remembers the payment in Pay,
 * asks the server for an order, and OnPrePay matches the reply to that payment before PayPrepaid
 * hands it to the native SDK. The value returned by traits() selects logging, property files,
 * pending records and the watchdog, so the channels share one road. Init must come before Pay,
 * because InitChannel subscribes to the server's reply. P4399PayClass and OppoPayClass go to the
 * native SDK directly, and DefaultIAPImplement reports a failure.
 */
#include "sdk/providers/ChannelPayClasses.h"

#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "netfw/SdkText.h"
#include "sdk/purchase/PayReSend.h"
#include "netfw/controllers/StorePayMessages.h"

namespace {
std::vector<engine::RuntimePlatform> AndroidAndEditor() {
    return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
}
}  // namespace

// ---- PrepayChannelPay

std::vector<engine::RuntimePlatform> PrepayChannelPay::GetPlatform() { return AndroidAndEditor(); }

// Called from each channel's Init, not from a constructor, since traits() and GetStoreName() are
// virtual and must reach the derived class. If the store is not offered it returns before
// subscribing, so no prepay reply reaches this channel, no watchdog exists and the property file
// is not read.
void PrepayChannelPay::InitChannel() {
    const Traits t = traits();
    if (!SDKManager::IncludeThePayPlatform(GetStoreName())) return;
    if (t.initLog) engine::Debug::LogWarning(t.initLog);
    // The handler captures a raw this, so it checks this weak reference first. Capturing the
    // shared pointer itself would keep the flag alive and the check would never fail.
    std::weak_ptr<char> alive = m_alive;
    GlobalEvent::AddTypeEvent<PrePay2Client>(EventHandleT<PrePay2Client>::Bind(
        m_alive.get(), [this, alive](const PrePay2Client& e, const ObjectArray& args) {
            if (!alive.expired()) OnPrePay(e, args);
        }));
    if (t.watchdog) m_watchdog = std::make_unique<PayWatchdog>();
    if (t.propertyFile) {
        // The current value is passed as the default, so a value set by the scheme entry survives
        // when the property file has no such key.
        appid = SDKManager::GetProperties(t.propertyFile, "AppID", appid);
        mchID = SDKManager::GetProperties(t.propertyFile, "MchID", mchID);
        appSecret = SDKManager::GetProperties(t.propertyFile, "AppSecret", appSecret);
    }
}

void PrepayChannelPay::Pay(PayInfo payInfo) {
    m_payInfo = std::move(payInfo);
    // payLog must not be null, because it is turned into a std::string; its default in Traits is
    // therefore an empty string, unlike the other log texts.
    engine::Debug::LogWarning(std::string(traits().payLog) + m_payInfo.goodsID);
    // Set before the request goes out, so a reply delivered during the send would still be
    // accepted. One payment is tracked at a time: after Pay for goods A and then B, a reply for A
    // fails the goods check in OnPrePay and only B's is acted on.
    m_awaitingPrePay = true;
    PrePay2Service::SendPrePayMsg(GetStoreName(), m_payInfo.goodsID);
}

std::string PrepayChannelPay::GetUserID() {
    // The requesting user, never a fixed placeholder.
    return m_payInfo.userID.empty() ? SDKManager::UserID : m_payInfo.userID;
}

void PrepayChannelPay::OnPrePay(const PrePay2Client& e, const ObjectArray&) {
    // The event reaches every subscribed channel, so replies for other stores are dropped before
    // anything is logged or changed.
    if (e.storeName != GetStoreName()) return;
    const Traits t = traits();
    if (t.prePayLog)
        engine::Debug::LogWarning("OnPrePay=========：" + sdktext::Fingerprint(e.prepay_id) + t.prePayLog);
    // Only the reply to this channel's own payment acts, and only once.
    if (!m_awaitingPrePay || e.goodsID != m_payInfo.goodsID) return;
    // Cleared before either outcome is handled, so a repeated reply can neither report a second
    // failure nor start a second native payment.
    m_awaitingPrePay = false;
    // Any code other than 0 is a refusal: the player's payment is reported as failed with the
    // server's error, and neither a pending record nor a native payment follows.
    if (e.code != 0) {
        engine::Debug::LogError("OnPrePay refused, code " + std::to_string(e.code) + " goodsID " + e.goodsID);
        OnPayInfo failed(m_payInfo, false, GetStoreName());
        failed.error = e.e;
        PayCallBack(failed);
        return;
    }
    // The order is recorded before the native SDK receives it, so the record already exists if a
    // result comes back at once. isSuccess belongs to this record only; no purchase result is
    // reported here. The server's merchant order is stored as the receipt.
    if (t.pending) {
        OnPayInfo pending;
        pending.isSuccess = true;
        pending.goodsId = e.goodsID;
        pending.storeName = GetStoreName();
        pending.goodsName = m_payInfo.goodsName;
        pending.price = m_payInfo.price;
        pending.receipt = e.mch_orderID;
        PayReSend::Instance().AddPrePayID(pending);
    }
    PayPrepaid(e);
}

void PrepayChannelPay::PayPrepaid(const PrePay2Client& e) {
    // OnPrePay has already matched the two goods IDs, so both lookups concern the same goods.
    // Either may return null, in which case the name and currency of the original request are
    // used.
    auto product = GetGoodsInfo(e.goodsID);
    auto kept = GetGoodsInfo(m_payInfo.goodsID);
    PayInfo pay(e.goodsID, product ? product->localizedTitle : m_payInfo.goodsName, "", GoodsType::NORMAL,
                e.mch_orderID, m_payInfo.price, kept ? kept->isoCurrencyCode : m_payInfo.currency, GetUserID(),
                sdktext::Name(e.storeName));
    pay.prepay_id = e.prepay_id;
    // Started before the hand-over because the watchdog ignores results while no timer runs; a
    // result arriving inside Pay can then still end the watch.
    if (m_watchdog) m_watchdog->Start(pay, GetStoreName());
    SDKManagerNew::Pay(pay);
}

void PrepayChannelPay::SetPayResult(const OnPayInfo& info) {
    const Traits t = traits();
    // Channels that set no resultLog, such as UCPayClass and HuaWeiPayClass, take no part in this
    // path.
    if (!t.resultLog) return;
    if (GetStoreName() == StoreName::IAppPay)
        engine::Debug::LogWarning("从sdk返回支付结果.storeName======" + sdktext::Name(info.storeName));
    if (info.storeName != GetStoreName()) return;
    engine::Debug::LogWarning(t.resultLog + sdktext::BoolText(info.isSuccess));
    auto product = GetGoodsInfo(m_payInfo.goodsID);
    OnPayInfo result;
    result.isSuccess = info.isSuccess;
    result.goodsId = m_payInfo.goodsID;
    // WX reports the merchant order saved by IndentListener, the others the native order. With M7
    // saved and N3 in the native result, WX reports M7 and vivo N3, in both orderID and receipt.
    const std::string order = GetStoreName() == StoreName::WX ? m_mchOrderID : info.orderID;
    result.orderID = order;
    result.receipt = order;
    result.storeName = GetStoreName();
    // Price and currency come from the goods record, not from the request; without a record they
    // are 0 and empty.
    result.price = product ? product->localizedPrice : 0;
    result.currency = product ? product->isoCurrencyCode : std::string();
    result.goodsType = GetGoodType(m_payInfo.goodsID);
    engine::Debug::Log("SetPayResult " + sdktext::FloatText(result.price) + " goodsID " + result.goodsId);
    PayCallBack(result);
}

void PrepayChannelPay::ConfirmPay(const std::string&, const std::string& orderID, const std::string&) {
    // Goods ID and SDK name play no part; the pending record is cleared by order ID alone.
    if (traits().confirmClears) PayReSend::Instance().ClearPrePayID(orderID);
}

// ---- The channels

void WXPayClass::Init() {
    // The base initialisation runs first in each Init here, and the channel's own set-up builds on
    // it.
    PayInterface::Init();
    InitChannel();
}

PrepayChannelPay::Traits WXPayClass::traits() const {
    Traits t;
    t.initLog = "=========WXPayClass Init===========";
    t.payLog = "send WXpay----message-----";
    t.prePayLog = "=partnerId==";
    t.propertyFile = "WeiXin";
    t.pending = true;
    t.confirmClears = true;
    t.resultLog = "wxPay Result======";
    return t;
}

// Replaces the shared hand-over completely, so this channel builds its own PayInfo in
// IndentListener and starts no watchdog.
void WXPayClass::PayPrepaid(const PrePay2Client& e) {
    IndentListener(e.goodsID, e.mch_orderID, e.prepay_id, m_payInfo.price);
}

void WXPayClass::IndentListener(const std::string& goodsID, const std::string& orderID, const std::string& prepayID,
                                float price) {
    mch_orderID = orderID;
    // SetPayResult reads this copy later, so it must be stored before the native payment starts.
    m_mchOrderID = orderID;
    auto kept = GetGoodsInfo(m_payInfo.goodsID);
    // The argument order differs from the shared PayPrepaid: the merchant order is third and the
    // prepay ID fifth, whereas there the merchant order is fifth and the prepay ID is a separate
    // field.
    PayInfo pay(goodsID, m_payInfo.goodsName, orderID, GoodsType::NORMAL, prepayID, price,
                kept ? kept->isoCurrencyCode : m_payInfo.currency, GetUserID(), "WeiXin");
    SDKManagerNew::Pay(pay);
}

void vivoPayClass::Init() {
    PayInterface::Init();
    InitChannel();
}

PrepayChannelPay::Traits vivoPayClass::traits() const {
    Traits t;
    t.initLog = "=========vivoPayClass Init===========";
    t.payLog = "send vivopay----message-----";
    t.prePayLog = "=partnerId==";
    t.propertyFile = "vivo";
    // pending and confirmClears belong together: the first makes OnPrePay add a record, the second
    // lets ConfirmPay remove it.
    t.pending = true;
    t.confirmClears = true;
    t.resultLog = "vivoPay Result======";
    return t;
}

void IAppPayClass::Init() {
    PayInterface::Init();
    // Set before InitChannel, so the name is in place even when that returns early for a store
    // that is not offered.
    m_SDKName = "IAppPay";
    InitChannel();
}

PrepayChannelPay::Traits IAppPayClass::traits() const {
    Traits t;
    t.initLog = "=========IAppPayClass Init===========";
    t.payLog = "send IAppPay----message-----";
    t.prePayLog = "=prepay_id==";
    t.propertyFile = "IAppPay";
    t.pending = true;
    t.confirmClears = true;
    t.resultLog = "IAppPay Result======";
    return t;
}

void UCPayClass::Init() {
    PayInterface::Init();
    InitChannel();
}

PrepayChannelPay::Traits UCPayClass::traits() const {
    Traits t;
    t.initLog = "=========UC PayClass Init===========";
    t.payLog = "send UC----message-----";
    t.prePayLog = "=partnerId==";
    // Relies on the watchdog in place of a pending record; with no property file, the credential
    // fields are not filled by InitChannel.
    t.watchdog = true;
    return t;
}

void HuaWeiPayClass::Init() {
    PayInterface::Init();
    InitChannel();
}

// The plainest prepay channel: request, match and hand over, with no watchdog, pending record or
// initialisation log.
PrepayChannelPay::Traits HuaWeiPayClass::traits() const {
    Traits t;
    t.payLog = "send HuaWeiPay----message-----";
    t.prePayLog = "=partnerId==";
    return t;
}

void P4399PayClass::Init() {
    PayInterface::Init();
    // Without an offered store there is no watchdog, which is why Pay tests the pointer before
    // using it.
    if (!SDKManager::IncludeThePayPlatform(GetStoreName())) return;
    engine::Debug::LogWarning("=========4399 PayClass Init===========");
    m_watchdog = std::make_unique<PayWatchdog>();
}

std::vector<engine::RuntimePlatform> P4399PayClass::GetPlatform() { return AndroidAndEditor(); }

void P4399PayClass::Pay(PayInfo payInfo) {
    m_payInfo = std::move(payInfo);
    // Given a payment without an order ID, the watchdog accepts any native result as the answer,
    // since it has nothing to compare.
    if (m_watchdog) m_watchdog->Start(m_payInfo, GetStoreName());
    engine::Debug::Log("DefaultIAPImplement.Pay :" + m_payInfo.goodsID);
    SDKManagerNew::Pay(m_payInfo);
}

std::vector<engine::RuntimePlatform> OppoPayClass::GetPlatform() { return AndroidAndEditor(); }

// Keeps no state between payments; a store name given by the caller is preserved and only an empty
// one is filled in.
void OppoPayClass::Pay(PayInfo payInfo) {
    engine::Debug::Log("DefaultIAPImplement.Pay :" + payInfo.goodsID);
    // The channel reports its own result; nothing is reported as paid before it pays.
    if (payInfo.storeName.empty()) payInfo.storeName = sdktext::Name(GetStoreName());
    SDKManagerNew::Pay(payInfo);
}

// The failure is reported before Pay returns, so a caller must be ready for the callback during
// the call.
void DefaultIAPImplement::Pay(PayInfo payInfo) {
    engine::Debug::Log("DefaultIAPImplement.Pay :" + payInfo.goodsID);
    OnPayInfo info(payInfo, false, StoreName::None);
    info.error = "DefaultIAPImplement has no payment channel";
    PayCallBack(info);
}

MUSEUM_REGISTER_TYPE(PrepayChannelPay, PayInterface);
MUSEUM_REGISTER_TYPE(WXPayClass, PrepayChannelPay);
MUSEUM_REGISTER_FIELDS(WXPayClass, appid, mchID, appSecret);
// Registering the fields would otherwise include the secret in JSON output; the marker has to
// accompany every channel that registers appSecret.
MUSEUM_MARK_FIELD(WXPayClass, appSecret, ::engine::Marker::NotJsonSerialized);
MUSEUM_REGISTER_TYPE(vivoPayClass, PrepayChannelPay);
MUSEUM_REGISTER_FIELDS(vivoPayClass, appid, mchID, appSecret);
MUSEUM_MARK_FIELD(vivoPayClass, appSecret, ::engine::Marker::NotJsonSerialized);
MUSEUM_REGISTER_TYPE(IAppPayClass, PrepayChannelPay);
MUSEUM_REGISTER_FIELDS(IAppPayClass, appid, mchID, appSecret);
MUSEUM_MARK_FIELD(IAppPayClass, appSecret, ::engine::Marker::NotJsonSerialized);
MUSEUM_REGISTER_TYPE(UCPayClass, PrepayChannelPay);
MUSEUM_REGISTER_TYPE(HuaWeiPayClass, PrepayChannelPay);
MUSEUM_REGISTER_TYPE(P4399PayClass, PayInterface);
MUSEUM_REGISTER_TYPE(OppoPayClass, PayInterface);
MUSEUM_REGISTER_TYPE(DefaultIAPImplement, PayInterface);
MUSEUM_REGISTER_TYPE(PayStoreIAPImplement, PayInterface);
// Registered so that the scheme entry's content can set the store that GetStoreName returns.
MUSEUM_REGISTER_FIELDS(PayStoreIAPImplement, storeName);
