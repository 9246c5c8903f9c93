/*
 * Drives login providers and payment channels against a fake native SDK and checks the callbacks
 * and native requests that come out. Login tests collect OnLoginInfo values. Payment tests start
 * the bridge, call Pay, then play the server by dispatching a PrePay2Client reply and play the
 * native side by sending a result as JSON. Outcomes arrive through SDKManager::s_payCallBack and
 * gather in m_outcomes, while native payments are read back from the fake. Time moves through
 * Frame and Frames, so the watchdog can be tested without real waiting.
 */
#include "SdkFixture.h"

#include "engine/GameCenter.h"
#include "sdk/providers/ChannelPayClasses.h"
#include "sdk/providers/PublicPayClass.h"
#include "netfw/controllers/StorePayMessages.h"

using nlohmann::ordered_json;

class LoginProviders : public SdkFixture {
protected:
    std::vector<OnLoginInfo> m_got;
    // Call this before the login under test, because a report raised earlier would not be recorded
    // in m_got.
    void Listen() {
        SDKManager::LoginCallBack.Add(this, [this](const OnLoginInfo& i) { m_got.push_back(i); });
    }
};

TEST_F(LoginProviders, AccountLoginSplitsTheTagAndNeedsTwoParts) {
    Listen();
    AccountLoginSDKClass account;
    account.Login("acc|digest|extra");
    ASSERT_EQ(m_got.size(), 1u);
    EXPECT_EQ(m_got[0].accountId, "acc");
    EXPECT_EQ(m_got[0].password, "digest");
    EXPECT_EQ(m_got[0].loginPlatform, LoginPlatform::AccountLogin);
    // A tag with a single part throws before anything is reported, so the count below stays at 1.
    // With three parts, as above, the third is ignored.
    EXPECT_THROW(account.Login("only"), std::out_of_range);
    EXPECT_EQ(m_got.size(), 1u);
}

TEST_F(LoginProviders, TouristReportsTheDeviceIdentifierEveryTime) {
    Listen();
    // The tourist account id is this identifier. The text given to Login plays no part, so both
    // calls report "dev-1".
    engine::SystemInfo::deviceUniqueIdentifier = "dev-1";
    TouristLoginSDKClass tourist;
    tourist.Login("");
    tourist.Login("ignored");
    ASSERT_EQ(m_got.size(), 2u);
    EXPECT_EQ(m_got[0].accountId, "dev-1");
    EXPECT_EQ(m_got[1].accountId, "dev-1");
    EXPECT_EQ(m_got[1].loginPlatform, LoginPlatform::Tourist);
}

TEST_F(LoginProviders, GameCenterReportsOnceFirstThenTwice) {
    Listen();
    engine::GameCenter::ScriptSignIn(true, "G:7", "Ada");
    GameCenterLoginSDKClass gc;
    // The first login has nothing to report yet; its one report comes with the next frame.
    gc.Login("");
    EXPECT_TRUE(m_got.empty());
    Frame();
    ASSERT_EQ(m_got.size(), 1u);
    EXPECT_EQ(m_got[0].accountId, "G:7");
    EXPECT_EQ(m_got[0].loginPlatform, LoginPlatform::Apple);
    gc.Login("");
    EXPECT_EQ(m_got.size(), 2u);  // at once, with the current state
    engine::GameCenter::ScriptSignIn(false, "", "");
    gc.Login("");
    // Each login after the first reports twice: at once, and again in a later frame. No frame ran
    // between the second and third login, so the late reports of both arrive here: 1 + 2 + 2 = 5.
    Frames(2);
    ASSERT_EQ(m_got.size(), 5u);
    EXPECT_EQ(m_got.back().error, LoginErrorEnum::GameCenterNotOpen);
}

TEST_F(LoginProviders, WeiXinAsksTheNativeSdk) {
    PhoneWithNativeSdk();
    WXLoginSDKClass wx;
    wx.Login("tag");
    // One Login must lead to exactly one native request, with "Login" as both module and function.
    auto rs = engine::FakeNativeSdk::RequestsOf("Login", "Login");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0].Get("SDKName"), "WeiXin");
    EXPECT_EQ(rs[0].Get("Tag"), "");
}

// ---- Payment channels

class PayChannels : public SdkFixture {
protected:
    std::vector<OnPayInfo> m_outcomes;
    // The phone setup and the scheme must be in place before SDKManager::Init, which builds on
    // them. Channel properties that a test scripts for its pay scheme are likewise set before this
    // call. The outcome listener and the user id follow Init.
    void StartBridge(const ordered_json& payScheme = ordered_json::array()) {
        PhoneWithNativeSdk();
        SetScheme({{"UseNewSDKManager", true}, {"PayScheme", payScheme}});
        SDKManager::Init();
        SDKManager::s_payCallBack.Add(this, [this](const OnPayInfo& i) { m_outcomes.push_back(i); });
        SDKManager::UserID = "user-7";
    }
    // Stands in for the server's answer to a prepay request. Code 0 means accepted and other codes
    // refuse. The goods id matches the one in Request(), and price and user are left unset, so a
    // test can see that those come from elsewhere.
    static PrePay2Client Reply(StoreName store, int code = 0, const std::string& order = "mch-1") {
        PrePay2Client e;
        e.code = code;
        e.storeName = store;
        e.goodsID = "gem6";
        e.prepay_id = "prepay-secret";
        e.mch_orderID = order;
        return e;
    }
    // Returns the payments recorded so far, not those since the last call, so tests compare
    // running totals.
    static std::vector<engine::FakeNativeSdk::Request> Payments() {
        return engine::FakeNativeSdk::RequestsOf("Pay", "OnPay");
    }
    // Plays the native result of a payment. Success travels as the text "true" or "false", and
    // Receipt differs from OrderID ("rcpt-mch-1" against "mch-1"), so a mix-up of the two would
    // show.
    static void NativeResult(const std::string& order, bool ok = true) {
        ordered_json cb = {{"ModuleName", "Pay"}, {"IsSuccess", ok ? "true" : "false"}, {"Payment", "WX"},
                           {"GoodsID", "gem6"},   {"OrderID", order},                  {"Currency", "CNY"},
                           {"GoodsName", "G"},    {"Receipt", "rcpt-" + order},        {"Price", "6"},
                           {"GoodsType", "NORMAL"}};
        engine::FakeNativeSdk::SendCallback(cb.dump());
    }
    static PayInfo Request(const std::string& store = "WX") {
        return PayInfo("gem6", "Gems", "", GoodsType::NORMAL, "", 6.0f, "CNY", "user-7", store);
    }
};

TEST_F(PayChannels, PublicPayPaysItsOwnAcceptedPrepayOnceAndKeepsThePendingOrder) {
    StartBridge();
    // With this answer Pay first asks the server for a prepay instead of paying directly. The
    // request shows up as a log line, and the test dispatches the reply itself.
    engine::FakeNativeSdk::ScriptPrePay("WX", true);
    engine::FakeNativeSdk::ScriptReSendPay("WX", true);
    testsupport::LogCapture log;
    SDKManager::Pay(Request());
    EXPECT_TRUE(log.Contains("SendMessage : MT:PrePay2Service"));
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::UC));  // another store's reply
    EXPECT_TRUE(Payments().empty());
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX));
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX));  // a repeated reply pays nothing more
    auto pays = Payments();
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].Get("OrderID"), "mch-1");
    // The key ends in a space, and the lookup has to spell it just as it is sent.
    EXPECT_EQ(pays[0].Get("PrepayID "), "prepay-secret");
    EXPECT_EQ(pays[0].Get("UserID"), "user-7");
    ASSERT_EQ(PayReSend::Instance().localPayInfo.payInfos.size(), 1u);
    // The pending order keeps the order id as its receipt, not the prepay id. The prepay id must
    // not appear in the log either, as the last check shows.
    EXPECT_EQ(PayReSend::Instance().localPayInfo.payInfos[0].receipt, "mch-1");
    EXPECT_EQ(PayReSend::Instance().localPayInfo.payInfos[0].userID, "user-7");
    EXPECT_FALSE(log.Contains("prepay-secret"));
}

TEST_F(PayChannels, ARefusedPrepayPaysNothingAndReportsFailure) {
    StartBridge();
    engine::FakeNativeSdk::ScriptPrePay("WX", true);
    SDKManager::Pay(Request());
    // A non-zero code ends the purchase here: nothing goes to the native SDK, and the buyer still
    // gets one failed outcome.
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 20201));
    EXPECT_TRUE(Payments().empty());
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_FALSE(m_outcomes[0].isSuccess);
}

TEST_F(PayChannels, WatchdogIsClearedByThisOrdersResultAndFiresOtherwise) {
    StartBridge();
    engine::FakeNativeSdk::ScriptPrePay("WX", true);
    auto pub = SDKManager::GetPayService<PublicPayClass>();
    ASSERT_TRUE(pub);
    // 1: the result of this order at 2 s: no failure at 5 s.
    SDKManager::Pay(Request());
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 0, "mch-1"));
    // A default frame is 1/60 s, so 120 frames are 2 s. The 240 after the result reach 6 s, past
    // the 5 s limit, and a watch still running would have fired by then.
    Frames(120);
    NativeResult("mch-1");
    Frames(240);
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_TRUE(m_outcomes[0].isSuccess);
    // 2: another order's result does not silence the watch on this one; when
    // it fires it says no answer came yet and reports no failure.
    SDKManager::Pay(Request());
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 0, "mch-2"));
    NativeResult("mch-other");
    testsupport::LogCapture log;
    // 299 frames are about 4.98 s, just short of the limit; 3 more make about 5.03 s and leave
    // room for rounding. The second outcome counted here is that of "mch-other", which is passed
    // on although it is not the watched order.
    Frames(299);
    EXPECT_EQ(m_outcomes.size(), 2u);
    EXPECT_FALSE(log.Contains("no answer yet"));
    Frames(3);
    EXPECT_TRUE(log.Contains("======StartLongTimeNoResponse=====  end  ===False"));
    EXPECT_TRUE(log.Contains("no answer yet"));
    ASSERT_EQ(m_outcomes.size(), 2u);
    EXPECT_FALSE(pub->watchdog().running());
    // A late result of the watched order still goes on, once.
    NativeResult("mch-2");
    // The repeat must not add an outcome: the total goes from 2 to 3, not to 4.
    NativeResult("mch-2");
    Frames(2);
    ASSERT_EQ(m_outcomes.size(), 3u);
    EXPECT_TRUE(m_outcomes[2].isSuccess);
}

TEST_F(PayChannels, StoreBoundChannelsOnlyHearTheirOwnStoreAndPayTheRealPriceAndUser) {
    // The property lists the offered stores, separated by "|". VIVO is absent from it although its
    // class is in the pay scheme below, which is what the last part of the test relies on.
    engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "IAppPay|UC");
    StartBridge({{{"SDKName", "IAppPayClass"}, {"SDKContent", ""}}, {{"SDKName", "UCPayClass"}, {"SDKContent", ""}},
                 {{"SDKName", "vivoPayClass"}, {"SDKContent", ""}}});
    const std::string products =
        R"([{"goodsID":"gem6","localizedTitle":"Gems","localizedPrice":6,"isoCurrencyCode":"CNY"}])";
    SDKManager::ExtraInit(SDKType::Pay, std::nullopt, products);
    // The channel is chosen by its store name, "IAppPay", not by the class name used in the
    // scheme.
    SDKManager::Pay("IAppPay", Request("IAppPay"));
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::IAppPay));
    auto pays = Payments();
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].Get("Price"), "6");
    EXPECT_EQ(pays[0].Get("UserID"), "user-7");
    EXPECT_EQ(pays[0].Get("SDKName"), "IAppPay");
    EXPECT_EQ(pays[0].Get("GoodsName"), "Gems");
    // vivo is not offered by the channel: its replies reach nobody of vivo.
    SDKManager::Pay("VIVO", Request("VIVO"));
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::VIVO));
    EXPECT_EQ(Payments().size(), 1u);
}

TEST_F(PayChannels, ChannelsWithoutAPaymentReportNoSuccess) {
    StartBridge({{{"SDKName", "OppoPayClass"}, {"SDKContent", ""}},
                 {{"SDKName", "DefaultIAPImplement"}, {"SDKContent", ""}}});
    // OPPO pays natively without waiting for a prepay reply, so none is dispatched in this test.
    SDKManager::Pay("OPPO", Request("OPPO"));
    SDKManager::Pay("None", Request("None"));
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_FALSE(m_outcomes[0].isSuccess);  // the default channel has nothing to pay with
    ASSERT_EQ(Payments().size(), 1u);        // the OPPO payment went to the native SDK
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
}

TEST_F(PayChannels, SetPayResultReportsOnlyItsOwnStoreWithTheKeptOrder) {
    engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "WX");
    StartBridge({{{"SDKName", "WXPayClass"}, {"SDKContent", ""}}});
    SDKManager::ExtraInit(SDKType::Pay, std::nullopt,
                          R"([{"goodsID":"gem6","localizedPrice":6,"isoCurrencyCode":"CNY","goodsType":"RIGHTS"}])");
    // GetPayService hands out the general service type, and SetPayResult is called on WXPayClass,
    // hence the cast.
    auto wx = std::dynamic_pointer_cast<WXPayClass>(SDKManager::GetPayService("WX"));
    ASSERT_TRUE(wx);
    SDKManager::Pay("WX", Request());
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 0, "mch-wx"));
    auto pays = Payments();
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(pays[0].Get("SDKName"), "WeiXin");
    EXPECT_EQ(pays[0].Get("Tag"), "mch-wx");
    // Only success and store are filled in. The receipt checked below therefore comes from the
    // order kept since the prepay reply, and RIGHTS comes from the product list, since Request()
    // says NORMAL.
    OnPayInfo native;
    native.isSuccess = true;
    native.storeName = StoreName::UC;
    wx->SetPayResult(native);
    EXPECT_TRUE(m_outcomes.empty());
    native.storeName = StoreName::WX;
    wx->SetPayResult(native);
    ASSERT_EQ(m_outcomes.size(), 1u);
    EXPECT_EQ(m_outcomes[0].receipt, "mch-wx");
    EXPECT_EQ(m_outcomes[0].goodsType, GoodsType::RIGHTS);
    EXPECT_FLOAT_EQ(m_outcomes[0].price, 6.0f);
}

TEST_F(PayChannels, AGoneServiceIgnoresLaterRepliesAndResults) {
    StartBridge();
    engine::FakeNativeSdk::ScriptPrePay("WX", true);
    {
        // A second service beside the registry's own. The inner block drops its last reference
        // while its watchdog is running, so callbacks it left behind would be caught by the steps
        // below.
        auto pub = std::make_shared<PublicPayClass>();
        pub->Init();
        pub->Pay(Request());
        GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 0, "mch-a"));  // its watchdog is running
    }
    SDKManager::s_payServiceList.clear();  // the registry's PublicPayClass too
    GlobalEvent::DispatchTypeEvent(Reply(StoreName::WX, 0, "mch-b"));
    NativeResult("mch-a");
    // 400 frames are about 6.7 s, enough for the 5 s watchdog to have fired had it outlived its
    // service.
    Frames(400);
    EXPECT_EQ(Payments().size(), 1u);
    ASSERT_EQ(m_outcomes.size(), 1u);  // the native result only; no watchdog report
    EXPECT_TRUE(m_outcomes[0].isSuccess);
}
