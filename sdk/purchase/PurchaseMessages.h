#pragma once
// The framework server messages of the purchase road and the outcome record
// of one purchase attempt. Fields in wire order; JSON keys equal the field
// names. The replies raise themselves as typed global events when the
// framework's message layer receives them.

#include <cstdint>
#include <string>

#include "sdk/SDKEnums.h"

// The outcome of one purchase attempt, as the game receives it.
class PayResult {
public:
    static constexpr int c_PayCode_repeate = 20203;

    int32_t code = 0;
    std::string goodsID;
    std::string error;
    StoreName storeName = StoreName::None;

    PayResult() = default;
    PayResult(int32_t code, std::string goodsID, std::string error, StoreName storeName = StoreName::None)
        : code(code), goodsID(std::move(goodsID)), error(std::move(error)), storeName(storeName) {}
};

// Asks the server for a prepaid order.
struct PrePay2Service {
    StoreName storeName = StoreName::None;
    std::string goodsID;
    std::string prepay_id;  // never filled by the client

    // Logs the warning "支付发起时间" + China-time seconds, then sends.
    static void SendPrePayMsg(StoreName storeName, const std::string& goodsID);
};

// The server's prepaid order (a coded reply: code 0 is an accepted order).
struct PrePay2Client {
    int32_t code = 0;
    std::string e;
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

// The server's verdict on a receipt.
struct StoreBuyGoods2Client {
    int32_t code = 0;
    std::string id;
    int32_t number = 0;
    bool repeatReceipt = false;
    std::string receipt;
};
