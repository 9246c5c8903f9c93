#pragma once
// The framework server messages of the purchase road. Fields in wire order;
// JSON keys equal the field names. The replies raise themselves as typed
// global events when the framework's message layer receives them.

#include <cstdint>
#include <string>

#include "netfw/MessageClassInterface.h"
#include "netfw/SDKEnums.h"
#include "netfw/controllers/PayResult.h"

// Asks the server for a prepaid order.
struct PrePay2Service {
    StoreName storeName = StoreName::None;
    std::string goodsID;
    std::string prepay_id;  // never filled by the client

    // Logs the warning "支付发起时间" + China-time seconds, then sends.
    static void SendPrePayMsg(StoreName storeName, const std::string& goodsID);
};

// The server's prepaid order (code 0: an accepted order).
struct PrePay2Client : CodeMessage<PrePay2Client> {
    StoreName storeName = StoreName::None;
    std::string goodsID;
    std::string prepay_id;    // never logged
    std::string mch_orderID;  // the merchant order id
};

// Claims a purchase by its receipt: number 0 first, 1 for a resend.
struct StoreBuyGoods2Server {
    std::string id;
    int32_t number = 0;
    StoreName storeName = StoreName::None;
    std::string receipt;  // never logged

    static void SenBuyMsg(const std::string& id, int number, StoreName storeName, const std::string& receipt);
};

// The server's verdict on a receipt (not a coded reply: `code` is its own field).
struct StoreBuyGoods2Client : MessageClass<StoreBuyGoods2Client> {
    int32_t code = 0;
    std::string id;
    int32_t number = 0;
    bool repeatReceipt = false;
    std::string receipt;
};
