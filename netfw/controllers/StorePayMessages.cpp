/*
 * Builds and sends the two client messages of a purchase and lists the fields of messages and
 * replies for the type registry. Each sender fills a local message from its arguments and passes
 * it to JsonMessageProcessingController. Neither sender returns a result, so a caller learns the
 * outcome only from the replies.
 */
#include "netfw/controllers/StorePayMessages.h"

#include <chrono>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/JsonMessageProcessingController.h"

void PrePay2Service::SendPrePayMsg(StoreName storeName, const std::string& goodsID) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The clock counts UTC seconds, and 8 * 3600 = 28800 shifts them to UTC+8. The shifted value
    // goes into the log text alone, not into the message.
    engine::Debug::LogWarning("支付发起时间" + std::to_string(now + 8 * 3600));
    PrePay2Service msg;
    msg.storeName = storeName;
    msg.goodsID = goodsID;
    JsonMessageProcessingController::SendMessage(msg);
}

void StoreBuyGoods2Server::SenBuyMsg(const std::string& id, int number, StoreName storeName,
                                     const std::string& receipt) {
    StoreBuyGoods2Server msg;
    msg.id = id;
    msg.number = number;
    msg.storeName = storeName;
    msg.receipt = receipt;
    JsonMessageProcessingController::SendMessage(msg);
}

MUSEUM_REGISTER_TYPE(PayResult, void);
MUSEUM_REGISTER_FIELDS(PayResult, code, goodsID, error, storeName);
MUSEUM_REGISTER_TYPE(PrePay2Service, void);
MUSEUM_REGISTER_FIELDS(PrePay2Service, storeName, goodsID, prepay_id);
MUSEUM_REGISTER_TYPE(PrePay2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(PrePay2Client, storeName, goodsID, prepay_id, mch_orderID);
MUSEUM_REGISTER_TYPE(StoreBuyGoods2Server, void);
MUSEUM_REGISTER_FIELDS(StoreBuyGoods2Server, id, number, storeName, receipt);
MUSEUM_REGISTER_TYPE(StoreBuyGoods2Client, MessageClassInterface);
// code is listed here because the struct declares it itself, unlike PrePay2Client.
MUSEUM_REGISTER_FIELDS(StoreBuyGoods2Client, code, id, number, repeatReceipt, receipt);
