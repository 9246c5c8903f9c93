/*
 * Keeps the latest pushed state of the shops and relays purchases. Messages arrive through the
 * subscriptions made by Init; shop infos and raw table rows are stored for later lookup. Raw rows
 * and the typed rows built from them share the class name as key, so both maps have to change
 * together.
 */
#include "netfw/controllers/GeneralGameShopController.h"

#include "app/Base64.h"
#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "netfw/JsonMessageProcessingController.h"

namespace {
// Deduces T from the handler's signature, so Init and ResetForTests get matching handles from the
// function alone.
template <class T>
EventHandleT<T> Handle(void (*f)(const T&, const ObjectArray&)) {
    return EventHandleT<T>(f);
}
}  // namespace

void GeneralGameShopController::Init() {
    GlobalEvent::AddTypeEvent<UpdateGeneralShopInfo2Client>(Handle(&OnUpdateGeneralShopInfo));
    GlobalEvent::AddTypeEvent<GeneralShopBuyGoods2Client>(Handle(&OnGeneralShopBuyGoods));
    GlobalEvent::AddTypeEvent<GeneralShopTableData2Client>(Handle(&OnGeneralShopTableData));
    GlobalEvent::AddTypeEvent<GeneralShopTableDataComplete2Client>(Handle(&OnGeneralShopTableDataComplete));
}

// Changes no local state; the result comes back through OnGeneralShopBuyGoods.
void GeneralGameShopController::Buy(const std::string& shopType, const std::string& goodsID, int buyNum) {
    GeneralShopBuyGoods2Server msg;
    msg.shopType = shopType;
    msg.goodsID = goodsID;
    msg.buyNum = buyNum;
    JsonMessageProcessingController::SendMessage(msg);
}

// The pointer leads into the map: a later push for the same shop type overwrites the object behind
// it.
const GameShopInfoData* GeneralGameShopController::GetShopInfo(const std::string& shopType) {
    auto it = allShopInfos.find(shopType);
    return it == allShopInfos.end() ? nullptr : &it->second;
}

void GeneralGameShopController::OnUpdateGeneralShopInfo(const UpdateGeneralShopInfo2Client& e, const ObjectArray&) {
    allShopInfos[e.shopInfo.shopType] = e.shopInfo;
    // Passes the stored entry, not the message, so the reference stays valid after the event.
    OnGeneralShopInfoUpdate.Invoke(allShopInfos[e.shopInfo.shopType]);
}

void GeneralGameShopController::OnGeneralShopBuyGoods(const GeneralShopBuyGoods2Client& e, const ObjectArray&) {
    OnPlayerBuyGoodsResult.Invoke(e);
    // Listeners have already seen the failure by now. Shop "gold", goods "7" and code 3 log
    // "gold商店购买失败! GoodID:7 code:3".
    if (e.code != 0)
        engine::Debug::LogError(e.shopType + "商店购买失败! GoodID:" + e.goodsID + " code:" + std::to_string(e.code));
}

void GeneralGameShopController::OnGeneralShopTableData(const GeneralShopTableData2Client& e, const ObjectArray&) {
    // Decoded into a local first: a bad row throws before either map is touched, so the previous
    // table stays whole.
    std::vector<std::string> rows;
    rows.reserve(e.content.size());
    for (const auto& text : e.content) {
        auto bytes = Base64::Decode(text);
        if (!bytes) throw std::invalid_argument("The input is not a valid Base-64 string");
        rows.emplace_back(bytes->begin(), bytes->end());
    }
    shopTableStringDatas[e.classType] = std::move(rows);
    // Without this GetShopTableData would go on returning the rows converted from the previous
    // push.
    shopTableObjectDatas.erase(e.classType);
}

void GeneralGameShopController::OnGeneralShopTableDataComplete(const GeneralShopTableDataComplete2Client&,
                                                                const ObjectArray&) {
    // Table listeners are told here only, not at each single table push.
    OnGeneralShopTableDataUpdate.Invoke();
}

void GeneralGameShopController::ResetForTests() {
    GlobalEvent::RemoveTypeEvent<UpdateGeneralShopInfo2Client>(Handle(&OnUpdateGeneralShopInfo));
    GlobalEvent::RemoveTypeEvent<GeneralShopBuyGoods2Client>(Handle(&OnGeneralShopBuyGoods));
    GlobalEvent::RemoveTypeEvent<GeneralShopTableData2Client>(Handle(&OnGeneralShopTableData));
    GlobalEvent::RemoveTypeEvent<GeneralShopTableDataComplete2Client>(Handle(&OnGeneralShopTableDataComplete));
    allShopInfos.clear();
    shopTableStringDatas.clear();
    shopTableObjectDatas.clear();
    OnGeneralShopInfoUpdate.Clear();
    OnPlayerBuyGoodsResult.Clear();
    OnGeneralShopTableDataUpdate.Clear();
}
