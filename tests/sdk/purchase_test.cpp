#include "SdkFixture.h"

#include <nlohmann/json.hpp>

#include "sdk/providers/PublicPayClass.h"
#include "netfw/controllers/StorePayMessages.h"

using nlohmann::ordered_json;

namespace {
StoreBuyGoods2Server Buy(const std::string& receipt, const std::string& id = "gem6") {
    StoreBuyGoods2Server m;
    m.id = id;
    m.storeName = StoreName::WX;
    m.receipt = receipt;
    return m;
}
std::string Reply(const std::string& receipt, int code = 0, bool repeat = false, const std::string& id = "gem6") {
    return ordered_json{{"code", code}, {"id", id}, {"number", 0}, {"repeatReceipt", repeat}, {"receipt", receipt}}
        .dump();
}
int Sends(const testsupport::LogCapture& log, const std::string& mt) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.text == "SendMessage : MT:" + mt;
    return n;
}
}  // namespace

class ResendQueue : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        ResendMessageManager::Init();
    }
    static void FreshStart() {
        ResendMessageManager::ResetForTests();
        RecordManager::s_RecordCache.clear();
        ResendMessageManager::Init();
    }
};

TEST_F(ResendQueue, IdenticalRequestsAreQueuedOnceAndNothingIsSentOrSavedBeforeLogin) {
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    EXPECT_EQ(ResendMessageManager::msgs.size(), 1u);
    EXPECT_EQ(ResendMessageManager::msgs[0].mt, "StoreBuyGoods2Server");
    testsupport::LogCapture log;
    Frames(5);
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 0);
    EXPECT_EQ(RecordManager::GetStringRecord("ResendMsgFile", "u1", "none"), "none");
}

TEST_F(ResendQueue, LoginKeepsTheRequestsQueuedBeforeItAndAddsTheStoredOnes) {
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::AddResendMessage(Buy("stored"), "StoreBuyGoods2Client", false);
    FreshStart();  // a restart: the queue comes back only from the record
    ResendMessageManager::AddResendMessage(Buy("early"), "StoreBuyGoods2Client", false);
    ResendMessageManager::OnUserLogin(0, "u1");
    ASSERT_EQ(ResendMessageManager::msgs.size(), 2u);
    EXPECT_NE(ResendMessageManager::msgs[0].content.find("early"), std::string::npos);
    EXPECT_NE(ResendMessageManager::msgs[1].content.find("stored"), std::string::npos);
    // Both are in the record now.
    FreshStart();
    ResendMessageManager::OnUserLogin(0, "u1");
    EXPECT_EQ(ResendMessageManager::msgs.size(), 2u);
}

TEST_F(ResendQueue, SendsAtOnceThenEveryTwoSecondsAndNeverTheNoSendOnes) {
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    ResendMessageManager::AddResendMessage(Buy("quiet"), "StoreBuyGoods2Client", true);
    ResendMessageManager::startResend = true;
    testsupport::LogCapture log;
    Frame(0.5f);
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 1);
    Frames(3, 0.5f);  // 1.5 s of count-down
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 1);
    Frames(2, 0.5f);
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 2);
    EXPECT_EQ(ResendMessageManager::msgs.size(), 2u);
}

TEST_F(ResendQueue, AReplyRemovesOnlyTheRequestOfItsReceiptAndRepeatsDoNothing) {
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    ResendMessageManager::AddResendMessage(Buy("r2"), "StoreBuyGoods2Client", false);
    std::vector<std::string> replies;
    ResendMessageManager::ReceiveMsgCallBack.Add(this, [&](const engine::ObjectPtr& o) {
        auto r = o.As<StoreBuyGoods2Client>();
        replies.push_back(r ? r->receipt : "?");
    });
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("r2"));
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("r2"));
    ASSERT_EQ(ResendMessageManager::msgs.size(), 1u);
    EXPECT_NE(ResendMessageManager::msgs[0].content.find("\"r1\""), std::string::npos);
    EXPECT_EQ(replies, std::vector<std::string>{"r2"});
    // The record follows.
    FreshStart();
    ResendMessageManager::OnUserLogin(0, "u1");
    EXPECT_EQ(ResendMessageManager::msgs.size(), 1u);
}

TEST_F(ResendQueue, AnUnreadableRecordIsKeptAsideAndTheQueueGoesOn) {
    RecordManager::SaveRecord("ResendMsgFile", "u1", "[{broken");
    testsupport::LogCapture log;
    ResendMessageManager::OnUserLogin(0, "u1");
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(RecordManager::GetStringRecord("ResendMsgFile", "u1.bad", ""), "[{broken");
}

// ---- Pending prepaid orders ----------------------------------------------------

class PendingOrders : public SdkFixture {};

TEST_F(PendingOrders, SurviveARestartAndAreClaimedForTheirOwnUserOnly) {
    SDKManager::UserID = "u1";
    OnPayInfo order;
    order.isSuccess = true;
    order.goodsId = "gem6";
    order.storeName = StoreName::WX;
    order.receipt = "mch-1";
    PayReSend::Instance().AddPrePayID(order);
    SDKManager::UserID = "u2";
    order.receipt = "mch-2";
    PayReSend::Instance().AddPrePayID(order);
    SDKManager::UserID = "";
    order.receipt = "mch-3";
    PayReSend::Instance().AddPrePayID(order);

    // A fresh process reads the record back.
    PayReSend::ResetForTests();
    RecordManager::s_RecordCache.clear();
    auto& fresh = PayReSend::Instance();
    ASSERT_EQ(fresh.localPayInfo.payInfos.size(), 3u);
    EXPECT_EQ(fresh.localPayInfo.payInfos[0].userID, "u1");
    EXPECT_EQ(fresh.localPayInfo.payInfos[2].userID, "");

    SDKManager::UserID = "u1";
    testsupport::LogCapture log;
    fresh.ReSendPay();
    fresh.ReSendPay();
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 4);  // mch-1 and mch-3, twice
    EXPECT_FALSE(log.Contains("mch-"));
    StoreBuyGoods2Client reply;
    reply.receipt = "mch-1";
    GlobalEvent::DispatchTypeEvent(reply);
    ASSERT_EQ(fresh.localPayInfo.payInfos.size(), 2u);
    EXPECT_EQ(fresh.localPayInfo.payInfos[0].receipt, "mch-2");
}

TEST_F(PendingOrders, AnUnreadableRecordIsKeptAside) {
    RecordManager::SaveRecord("localPayInfo", "localPayInfo", "{nope");
    testsupport::LogCapture log;
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    EXPECT_EQ(RecordManager::GetStringRecord("localPayInfo", "localPayInfo.bad", ""), "{nope");
}

// ---- Verification --------------------------------------------------------------

class Verification : public SdkFixture {
protected:
    std::vector<PayResult> m_results;
    void SetUp() override {
        SdkFixture::SetUp();
        ResendMessageManager::Init();
        PaymentVerificationManager::Init(std::make_shared<NetworkVerificationImplement>());
        PaymentVerificationManager::onVerificationResultCallBack.Add(
            this, [this](const PayResult& r) { m_results.push_back(r); });
        ResendMessageManager::OnUserLogin(0, "u1");
        ResendMessageManager::startResend = true;
    }
    static OnPayInfo Paid(const std::string& receipt) {
        OnPayInfo i;
        i.isSuccess = true;
        i.goodsId = "gem6";
        i.storeName = StoreName::WX;
        i.receipt = receipt;
        return i;
    }
};

TEST_F(Verification, APaidPurchaseIsDeliveredOnlyOnTheServersVerdictOncePerReceipt) {
    testsupport::LogCapture log;
    SDKManager::s_payCallBack.Invoke(Paid("rcpt-secret"));
    EXPECT_TRUE(m_results.empty());
    ASSERT_EQ(ResendMessageManager::msgs.size(), 1u);
    Frame();
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 1);
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("rcpt-secret"));
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("rcpt-secret"));
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    EXPECT_EQ(m_results[0].storeName, StoreName::WX);
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
    EXPECT_TRUE(log.Contains("订单确认gem6"));
    EXPECT_FALSE(log.Contains("凭据验证失败！"));
    EXPECT_FALSE(log.Contains("rcpt-secret"));
}

TEST_F(Verification, VerdictCodesDecideConfirmation) {
    struct Case {
        int code;
        bool repeat;
        bool confirmed;
        bool errorLine;
    };
    const std::vector<Case> cases = {{0, false, true, false},
                                     {20203, false, true, true},
                                     {20201, true, true, true},
                                     {20201, false, false, true}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string receipt = "r" + std::to_string(n++);
        SDKManager::s_payCallBack.Invoke(Paid(receipt));
        testsupport::LogCapture log;
        ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply(receipt, c.code, c.repeat));
        EXPECT_EQ(log.Contains("订单确认gem6"), c.confirmed) << c.code;
        EXPECT_EQ(log.Contains("凭据验证失败！ goodID:gem6"), c.errorLine) << c.code;
        ASSERT_EQ(m_results.size(), static_cast<size_t>(n));
        EXPECT_EQ(m_results.back().code, c.code);
    }
}

TEST_F(Verification, AChannelFailureGoesStraightToTheResult) {
    OnPayInfo failed = Paid("");
    failed.isSuccess = false;
    failed.error = "cancelled";
    testsupport::LogCapture log;
    SDKManager::s_payCallBack.Invoke(failed);
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, -1);
    EXPECT_EQ(m_results[0].error, "cancelled");
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
    EXPECT_TRUE(log.Contains("凭据验证失败！ goodID:gem6"));
}

TEST_F(Verification, ThePaidPurchaseSurvivesARestartBeforeItsVerdict) {
    SDKManager::s_payCallBack.Invoke(Paid("r-restart"));
    // Restart: fresh managers, only the record remains.
    ResendMessageManager::ResetForTests();
    PaymentVerificationManager::ResetForTests();
    RecordManager::s_RecordCache.clear();
    SetUp();
    ASSERT_EQ(ResendMessageManager::msgs.size(), 1u);
    testsupport::LogCapture log;
    Frame();
    EXPECT_EQ(Sends(log, "StoreBuyGoods2Server"), 1);
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("r-restart"));
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    // The store comes from the queued request, so the right channel confirms.
    EXPECT_EQ(m_results[0].storeName, StoreName::WX);
}

TEST_F(Verification, ConfirmationClearsThePendingOrderThroughTheChannel) {
    PhoneWithNativeSdk();
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    OnPayInfo pending = Paid("mch-9");
    PayReSend::Instance().AddPrePayID(pending);
    SDKManager::s_payCallBack.Invoke(Paid("mch-9"));
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("mch-9"));
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    auto clears = engine::FakeNativeSdk::RequestsOf("Pay", "ClearPurchase");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].Get("SDKName"), "WX");
    EXPECT_EQ(clears[0].Get("Receipt"), "mch-9");
}
