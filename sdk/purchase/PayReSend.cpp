/*
 * Stores prepaid orders as one JSON record and claims them from the server again. Orders enter
 * through AddPrePayID and leave through ClearPrePayID, which OnStoreBuyGood calls with the receipt
 * of a server reply. ReSendPay makes the subscription for those replies, so it has to run before
 * OnStoreBuyGood can be reached by one.
 */
#include "sdk/purchase/PayReSend.h"

#include <algorithm>

#include "app/GlobalEvent.h"
#include "app/JsonUtils.h"
#include "assets/RecordManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "sdk/SDKManager.h"
#include "netfw/SdkText.h"
#include "netfw/controllers/StorePayMessages.h"

PayReSend& PayReSend::Instance() {
    if (!s_instance) {
        s_instance = std::make_unique<PayReSend>();
        s_instance->ReadData();
    }
    return *s_instance;
}

void PayReSend::ReadData() {
    const std::string text = RecordManager::GetStringRecord(c_recordName, c_recordName, "");
    // Reset first, so that an empty record leaves no orders from an earlier read.
    localPayInfo = LocalPayInfo{};
    if (text.empty()) return;
    if (!JsonUtils::TryFromJson(localPayInfo, text)) {
        // The unreadable text is kept aside before anything replaces it.
        engine::Debug::LogError("PayReSend record localPayInfo does not read; kept as localPayInfo.bad");
        RecordManager::SaveRecord(c_recordName, std::string(c_recordName) + ".bad", text);
        localPayInfo = LocalPayInfo{};
    }
}

bool PayReSend::WriteData() { return RecordManager::SaveRecord(c_recordName, c_recordName, JsonUtils::ToJson(localPayInfo)); }

void PayReSend::AddPrePayID(OnPayInfo info) {
    info.userID = SDKManager::UserID;
    localPayInfo.payInfos.push_back(std::move(info));
    WriteData();
    // Reading back replaces the list in memory with what the record holds, so the count logged
    // next is that of the stored orders.
    ReadData();
    engine::Debug::LogWarning("已经写入预支付订单" + std::to_string(localPayInfo.payInfos.size()));
}

void PayReSend::ClearPrePayID(const std::string& id) {
    engine::Debug::LogWarning("清空预支付" + sdktext::Fingerprint(id));
    auto& v = localPayInfo.payInfos;
    // An unknown receipt removes nothing, yet the record is still rewritten below.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const OnPayInfo& p) { return p.receipt == id; }), v.end());
    WriteData();
}

void PayReSend::ReSendPay() {
    engine::Debug::LogWarning("重发支付" + std::to_string(localPayInfo.payInfos.size()));
    // One subscription however often this runs.
    auto handler = EventHandleT<StoreBuyGoods2Client>::Bind(this, &PayReSend::OnStoreBuyGood);
    GlobalEvent::RemoveTypeEvent<StoreBuyGoods2Client>(handler);
    GlobalEvent::AddTypeEvent<StoreBuyGoods2Client>(handler);
    // A copy, because OnStoreBuyGood erases from the live list and would invalidate this loop's
    // iterators if it ran during a send.
    const auto orders = localPayInfo.payInfos;
    for (const auto& p : orders) {
        // Another user's orders stay stored until that user is logged in and this runs again.
        if (!p.userID.empty() && p.userID != SDKManager::UserID) continue;
        engine::Debug::LogWarning("重发购买+" + p.goodsId + "==receipt==" + sdktext::Fingerprint(p.receipt));
        StoreBuyGoods2Server::SenBuyMsg(p.goodsId, 1, p.storeName, p.receipt);
    }
}

void PayReSend::OnStoreBuyGood(const StoreBuyGoods2Client& reply, const ObjectArray&) { ClearPrePayID(reply.receipt); }

void PayReSend::ResetForTests() {
    // The handler is bound to the bare instance pointer, so it is unsubscribed before the instance
    // is freed.
    if (s_instance)
        GlobalEvent::RemoveTypeEvent<StoreBuyGoods2Client>(
            EventHandleT<StoreBuyGoods2Client>::Bind(s_instance.get(), &PayReSend::OnStoreBuyGood));
    s_instance.reset();
}

MUSEUM_REGISTER_TYPE(LocalPayInfo, void);
MUSEUM_REGISTER_FIELDS(LocalPayInfo, payInfos);
