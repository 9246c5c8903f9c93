#pragma once
// The pending prepaid orders: kept in the record table "localPayInfo" (key
// "localPayInfo") until the server confirms them, across restarts and users;
// each order carries the id of the user logged in when it was written.
// Every change rewrites the whole entry. Main thread only.

#include <memory>
#include <vector>

#include "app/CallBack.h"
#include "netfw/SDKRecords.h"

struct StoreBuyGoods2Client;

struct LocalPayInfo {
    std::vector<OnPayInfo> payInfos;
};

class PayReSend {
public:
    static constexpr const char* c_recordName = "localPayInfo";

    LocalPayInfo localPayInfo;

    // Created on first use, which reads the record.
    static PayReSend& Instance();

    void ReadData();
    bool WriteData();
    // Tags the order with the logged-in user and stores it.
    void AddPrePayID(OnPayInfo info);
    // Removes every order of that receipt.
    void ClearPrePayID(const std::string& id);
    // Claims the orders of the logged-in user (and those of no user) again, once each.
    void ReSendPay();
    void OnStoreBuyGood(const StoreBuyGoods2Client& reply, const ObjectArray& args);

    // Forgets the instance, so the next use reads the record again (tests).
    static void ResetForTests();

private:
    static inline std::unique_ptr<PayReSend> s_instance;
};
