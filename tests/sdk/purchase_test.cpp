/*
 * Checks that a paid purchase is claimed from the server until a verdict comes, and that it
 * survives a restart. It covers the resend queue, the pending prepaid orders and the verification
 * that joins payment results to server verdicts. Claims travel over a real local connection to a
 * peer and are read there, while the server's replies are injected by the tests. A restart is
 * imitated by resetting the managers and clearing the record cache, so that state can return only
 * from saved records. Before the queue sends, a test logs a user in and sets startResend.
 */
#include "SdkFixture.h"

#include <nlohmann/json.hpp>

#include "../netfw/NetTestUtil.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/NetworkManager.h"
#include "netfw/controllers/StorePayMessages.h"
#include "sdk/providers/PublicPayClass.h"
#include "support/peers/FwJsonPeer.h"

using nlohmann::ordered_json;

namespace {
// The receipt is what tells one claim from another in these tests; store and, by default, goods
// stay the same.
StoreBuyGoods2Server Buy(const std::string& receipt, const std::string& id = "gem6") {
    StoreBuyGoods2Server m;
    m.id = id;
    m.storeName = StoreName::WX;
    m.receipt = receipt;
    return m;
}
// Builds the server's verdict as JSON text, the form MessageReceiveCallBack takes. It names no
// store, so a store found in a result must come from the queued request.
std::string Reply(const std::string& receipt, int code = 0, bool repeat = false, const std::string& id = "gem6") {
    return ordered_json{{"code", code}, {"id", id}, {"number", 0}, {"repeatReceipt", repeat}, {"receipt", receipt}}
        .dump();
}
using Receipts = std::vector<std::string>;
}  // namespace

// The SDK layer's requests go over the real JSON message service to the
// framework server peer, which is where a test reads what was sent.
class PeerFixture : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        NetworkManager::Init<JsonNetworkService>();
        NetworkManager::SetServer("127.0.0.1", m_peer.port());
        NetworkManager::Connect();
        ASSERT_TRUE(nettest::WaitUntil([] { return NetworkManager::IsConnect(); }));
        // Both ends are awaited, because the client can see itself connected before the peer has
        // taken the connection in.
        ASSERT_TRUE(nettest::WaitUntil([&] { return m_peer.Connected(); }));
    }
    void TearDown() override {
        // The network goes down before the base fixture does. The peer is a member and so outlives
        // this call.
        NetworkManager::Dispose();
        SdkFixture::TearDown();
    }

    // The receipts of the purchase claims that reached the peer since the
    // last call, in order. A marker sent after them has arrived too, so
    // "nothing more" is seen as well: the stream keeps the order.
    Receipts NewClaims() {
        // The peer keeps its whole history, so the wait below compares all markers seen with all
        // markers sent, not with one.
        NetworkManager::SendMessage(std::string("Mark2Server"), NetMessageData::object());
        ++m_marks;
        auto marks = [this] {
            int n = 0;
            for (const auto& m : m_peer.Messages()) n += m.value("MT", "") == "Mark2Server";
            return n;
        };
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(nettest::WaitUntil([&] { return marks() == m_marks; }));
        Receipts all;
        for (const auto& m : m_peer.Messages()) {
            if (m.value("MT", "") != "StoreBuyGoods2Server") continue;
            const auto content = nlohmann::json::parse(m.value("Content", std::string("{}")), nullptr, false);
            all.push_back(content.is_object() ? content.value("receipt", "<none>") : "<not json>");
        }
        // Skips the claims handed out by earlier calls: with 2 seen and 3 in the history, only the
        // third is returned.
        Receipts fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

private:
    peers::FwJsonPeer m_peer;
    int m_marks = 0;
    size_t m_seen = 0;
};

class ResendQueue : public PeerFixture {
protected:
    void SetUp() override {
        PeerFixture::SetUp();
        ResendMessageManager::Init();
    }
    // Clearing the record cache is essential: without it the new queue could be filled from
    // memory, and the test would not prove that anything was saved.
    static void FreshStart() {
        ResendMessageManager::ResetForTests();
        RecordManager::s_RecordCache.clear();
        ResendMessageManager::Init();
    }
};

TEST_F(ResendQueue, IdenticalRequestsAreQueuedOnceAndNothingIsSentOrSavedBeforeLogin) {
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    Frames(5);
    EXPECT_EQ(NewClaims(), Receipts{});
    // Getting the fallback "none" back shows that no record was written for u1 before the login.
    EXPECT_EQ(RecordManager::GetStringRecord("ResendMsgFile", "u1", "none"), "none");
    // Once sending: the one queued request goes out as a purchase claim.
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::startResend = true;
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
}

TEST_F(ResendQueue, LoginKeepsTheRequestsQueuedBeforeItAndAddsTheStoredOnes) {
    ResendMessageManager::OnUserLogin(0, "u1");
    // Added after login, so it is saved at once; no frame runs before the restart.
    ResendMessageManager::AddResendMessage(Buy("stored"), "StoreBuyGoods2Client", false);
    FreshStart();  // a restart: the queue comes back only from the record
    ResendMessageManager::AddResendMessage(Buy("early"), "StoreBuyGoods2Client", false);
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::startResend = true;
    Frame();
    // Requests queued before the login come first and the stored ones are appended. Login must
    // merge the two sets, since replacing either would lose a paid purchase.
    EXPECT_EQ(NewClaims(), (Receipts{"early", "stored"}));
    // Both are in the record now.
    FreshStart();
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::startResend = true;
    Frame();
    EXPECT_EQ(NewClaims(), (Receipts{"early", "stored"}));
}

TEST_F(ResendQueue, SendsAtOnceThenEveryTwoSecondsAndNeverTheNoSendOnes) {
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::AddResendMessage(Buy("r1"), "StoreBuyGoods2Client", false);
    // The third argument marks a request that is never sent but stays queued, so its reply is
    // still matched and reported.
    ResendMessageManager::AddResendMessage(Buy("quiet"), "StoreBuyGoods2Client", true);
    ResendMessageManager::startResend = true;
    Frame(0.5f);
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
    // The first send came in the frame before. 3 x 0.5 s is below the 2 s interval, so nothing is
    // due; two more frames bring the count to 2.5 s and exactly one resend.
    Frames(3, 0.5f);  // 1.5 s of count-down
    EXPECT_EQ(NewClaims(), Receipts{});
    Frames(2, 0.5f);
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
    // Both stay queued: the quiet one waits for its reply, the other goes on being sent.
    std::vector<std::string> replies;
    ResendMessageManager::ReceiveMsgCallBack.Add(this, [&](const engine::ObjectPtr& o) {
        auto r = o.As<StoreBuyGoods2Client>();
        // The "?" marks an object of another type, so a failed cast shows up as a wrong receipt
        // rather than a crash.
        replies.push_back(r ? r->receipt : "?");
    });
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("quiet"));
    EXPECT_EQ(replies, std::vector<std::string>{"quiet"});
    // 2.5 s again, long enough for one resend and too short for two.
    Frames(5, 0.5f);
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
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
    // The first reply took the request out of the queue, so this one matches nothing and must not
    // reach the callback.
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("r2"));
    EXPECT_EQ(replies, std::vector<std::string>{"r2"});
    ResendMessageManager::startResend = true;
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
    // The record follows.
    FreshStart();
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::startResend = true;
    Frame();
    // Had the removal not been saved, r2 would return from the record here and be claimed again.
    EXPECT_EQ(NewClaims(), Receipts{"r1"});
}

TEST_F(ResendQueue, AnUnreadableRecordIsKeptAsideAndTheQueueGoesOn) {
    // Cut-off JSON, written before the login because login is what reads the record.
    RecordManager::SaveRecord("ResendMsgFile", "u1", "[{broken");
    testsupport::LogCapture log;
    ResendMessageManager::OnUserLogin(0, "u1");
    ResendMessageManager::startResend = true;
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{});
    EXPECT_FALSE(log.Errors().empty());
    // The damaged text is copied to the user's key plus ".bad", so the purchases in it are not
    // lost when the queue saves again.
    EXPECT_EQ(RecordManager::GetStringRecord("ResendMsgFile", "u1.bad", ""), "[{broken");
}

// ---- Pending prepaid orders

class PendingOrders : public PeerFixture {};

TEST_F(PendingOrders, SurviveARestartAndAreClaimedForTheirOwnUserOnly) {
    SDKManager::UserID = "u1";
    OnPayInfo order;
    order.isSuccess = true;
    order.goodsId = "gem6";
    order.storeName = StoreName::WX;
    order.receipt = "mch-1";
    // The order is stamped with the user id current at this moment; the test never sets
    // order.userID. That gives owners u1, u2 and none for the three orders.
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
    // Sending a claim does not remove the order, so a second call claims the same ones again. The
    // order without an owner goes along with u1's, while mch-2 waits for u2.
    fresh.ReSendPay();
    EXPECT_EQ(NewClaims(), (Receipts{"mch-1", "mch-3", "mch-1", "mch-3"}));
    EXPECT_FALSE(log.Contains("mch-"));
    StoreBuyGoods2Client reply;
    reply.receipt = "mch-1";
    GlobalEvent::DispatchTypeEvent(reply);
    ASSERT_EQ(fresh.localPayInfo.payInfos.size(), 2u);
    // The reply removed mch-1 by its receipt, which moves mch-2 to the front.
    EXPECT_EQ(fresh.localPayInfo.payInfos[0].receipt, "mch-2");
}

TEST_F(PendingOrders, AnUnreadableRecordIsKeptAside) {
    RecordManager::SaveRecord("localPayInfo", "localPayInfo", "{nope");
    testsupport::LogCapture log;
    // The first use of Instance() loads the record, so the broken text has to be saved before it.
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    EXPECT_EQ(RecordManager::GetStringRecord("localPayInfo", "localPayInfo.bad", ""), "{nope");
}

// ---- Verification

class Verification : public PeerFixture {
protected:
    std::vector<PayResult> m_results;
    void SetUp() override {
        PeerFixture::SetUp();
        StartManagers();
    }
    // Used at set-up and again after an imitated restart, which also needs the result listener
    // added anew. The login makes claims get saved as soon as they are queued, and startResend
    // lets the next frame send them.
    void StartManagers() {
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
    // Reporting a payment only queues a claim. The result list stays empty until the server's
    // verdict, however successful the channel says the payment was.
    SDKManager::s_payCallBack.Invoke(Paid("rcpt-secret"));
    EXPECT_TRUE(m_results.empty());
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{"rcpt-secret"});
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("rcpt-secret"));
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("rcpt-secret"));
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    EXPECT_EQ(m_results[0].storeName, StoreName::WX);
    Frames(5, 0.5f);  // past the next resend: the verdict took the claim out
    EXPECT_EQ(NewClaims(), Receipts{});
    // The two Chinese log texts mean "order confirmed" and "receipt verification failed". The
    // checks compare them literally, so rewording them in the code breaks these tests.
    EXPECT_TRUE(log.Contains("订单确认gem6"));
    EXPECT_FALSE(log.Contains("凭据验证失败！"));
    EXPECT_FALSE(log.Contains("rcpt-secret"));
}

// Confirmation and the error line are separate. Code 0 confirms quietly, 20203 confirms with an
// error line, and 20201 confirms only when the receipt is flagged as a repeat. The result reaches
// the listener with its code in all four cases.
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
        // Each case needs its own receipt, because a verdict closes the claim of its receipt for
        // good.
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
    // A failed payment skips the server: the result carries -1 and the channel's own error text,
    // and no claim is queued.
    EXPECT_EQ(m_results[0].code, -1);
    EXPECT_EQ(m_results[0].error, "cancelled");
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{});  // nothing to claim
    EXPECT_TRUE(log.Contains("凭据验证失败！ goodID:gem6"));
}

TEST_F(Verification, ThePaidPurchaseSurvivesARestartBeforeItsVerdict) {
    // No frame runs before the restart, so the claim must be saved when the payment is reported,
    // not when it is first sent.
    SDKManager::s_payCallBack.Invoke(Paid("r-restart"));
    // Restart: fresh managers, only the record remains.
    ResendMessageManager::ResetForTests();
    PaymentVerificationManager::ResetForTests();
    RecordManager::s_RecordCache.clear();
    ResetAll();
    Timer::Init();
    StartManagers();
    Frame();
    EXPECT_EQ(NewClaims(), Receipts{"r-restart"});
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
    // The pending order and the paid purchase share the receipt "mch-9". That is how one verdict
    // clears both the claim and the order, and then asks the native SDK to clear the purchase.
    PayReSend::Instance().AddPrePayID(pending);
    SDKManager::s_payCallBack.Invoke(Paid("mch-9"));
    ResendMessageManager::MessageReceiveCallBack("StoreBuyGoods2Client", Reply("mch-9"));
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    auto clears = engine::FakeNativeSdk::RequestsOf("Pay", "ClearPurchase");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].Get("SDKName"), "WX");
    EXPECT_EQ(clears[0].Get("Receipt"), "mch-9");
}
