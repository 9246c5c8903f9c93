#include "ControllerFixture.h"

#include "netfw/ErrorCodeDefine.h"
#include "ui/InputNetworkEvents.h"

using nlohmann::ordered_json;

// ---- The purchase road

class PurchaseRoad : public ControllerFixture {};

TEST_F(PurchaseRoad, GoodsChoiceToDeliveredResultThroughPrepayNativePaymentAndVerification) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    testsupport::LogCapture log;
    StorePayController::Pay("gem6");
    ASSERT_TRUE(server.WaitRequests("PrePay2Service", 1));
    auto prepay = server.RequestsOf("PrePay2Service")[0].content;
    EXPECT_EQ(prepay.dump(), R"({"storeName":"WX","goodsID":"gem6","prepay_id":""})");
    ASSERT_TRUE(Pump([] { return !Payments().empty(); }));
    const std::string order = Payments()[0].Get("OrderID");
    EXPECT_EQ(order, server.MerchantOrders().at(0));
    EXPECT_EQ(PayReSend::Instance().localPayInfo.payInfos.size(), 1u);
    NativePaid(order);
    ASSERT_TRUE(Pump([this] { return !m_results.empty(); }));
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    EXPECT_EQ(m_results[0].goodsID, "gem6");
    EXPECT_EQ(m_results[0].storeName, StoreName::WX);
    auto claims = server.RequestsOf("StoreBuyGoods2Server");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].content["receipt"], order);
    EXPECT_EQ(claims[0].content["number"], 0);
    // Confirmed: the pending order and the resend queue are empty, and the
    // confirmation reached the native SDK.
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
    auto confirms = engine::FakeNativeSdk::RequestsOf("Pay", "ClearPurchase");
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].Get("Receipt"), order);
    // No receipt, prepay id or order in the log.
    EXPECT_FALSE(log.Contains(order));
    EXPECT_FALSE(log.Contains("prepay-1"));
    FramesFor(3.0f);
    EXPECT_EQ(m_results.size(), 1u);  // nothing more: the watchdog was cleared by the result
}

TEST_F(PurchaseRoad, APaymentSurvivesARestartBeforeItsVerdict) {
    peers::FwControllerServer server;
    server.DropVerifications(1000);
    Launch(server);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    ASSERT_TRUE(Pump([] { return !Payments().empty(); }));
    const std::string order = Payments()[0].Get("OrderID");
    NativePaid(order);
    ASSERT_TRUE(Pump([&] { return !server.RequestsOf("StoreBuyGoods2Server").empty(); }));
    FramesFor(0.2f);
    EXPECT_TRUE(m_results.empty());  // paid, but no verdict: nothing delivered
    ASSERT_EQ(ResendMessageManager::msgs.size(), 1u);

    Restart();
    // A resent claim of the first process still on its way is lost with it:
    // the server has read all of that connection once it saw it close.
    ASSERT_TRUE(Pump([&] { return !server.peer().Connected(); }));
    server.DropVerifications(0);
    Launch(server);
    EXPECT_TRUE(ResendMessageManager::msgs.empty());  // a fresh process knows nothing yet
    ASSERT_EQ(PayReSend::Instance().localPayInfo.payInfos.size(), 1u);  // the pending order, from its file
    LoginAsTourist(server, 2);
    // The stored queue is read back at login and sent again; the verdict is delivered.
    ASSERT_TRUE(Pump([this] { return !m_results.empty(); }));
    EXPECT_EQ(m_results[0].code, 0);
    EXPECT_EQ(m_results[0].goodsID, "gem6");
    EXPECT_EQ(m_results[0].storeName, StoreName::WX);
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
    EXPECT_TRUE(ResendMessageManager::GetData(ResendMessageManager::user.value()).empty());
    // The confirmation cleared the pending order read from its file.
    EXPECT_TRUE(PayReSend::Instance().localPayInfo.payInfos.empty());
    FramesFor(3.0f);
    EXPECT_EQ(m_results.size(), 1u);
}

TEST_F(PurchaseRoad, APaymentSlowerThanTheWatchdogHasOneOutcomeTheDeliveredOne) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    testsupport::LogCapture log;
    StorePayController::Pay("gem6");
    ASSERT_TRUE(Pump([] { return !Payments().empty(); }));
    const std::string order = Payments()[0].Get("OrderID");
    // The player types a password for 7 s: the watchdog fires at 5 s and reports nothing.
    FramesFor(7.0f);
    EXPECT_TRUE(m_results.empty());
    EXPECT_TRUE(log.Contains("no answer yet"));
    ASSERT_EQ(PayReSend::Instance().localPayInfo.payInfos.size(), 1u);  // still pending
    NativePaid(order);
    ASSERT_TRUE(Pump([this] { return !m_results.empty(); }));
    FramesFor(3.0f);
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    // A channel failure for the decided order changes nothing.
    OnPayInfo late;
    late.goodsId = "gem6";
    late.receipt = order;
    late.storeName = StoreName::WX;
    SDKManager::s_payCallBack.Invoke(late);
    EXPECT_EQ(m_results.size(), 1u);
}

TEST_F(PurchaseRoad, APendingOrderIsClaimedAtTheLoginAfterARestartWhenTheStoreStartedFirst) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    ASSERT_TRUE(Pump([] { return !Payments().empty(); }));
    const std::string order = Payments()[0].Get("OrderID");
    ASSERT_EQ(PayReSend::Instance().localPayInfo.payInfos.size(), 1u);  // no native result ever comes

    Restart();
    Launch(server);
    StorePayController::Init(Products());  // products are known at start, before the login
    FramesFor(0.2f);
    EXPECT_TRUE(server.RequestsOf("StoreBuyGoods2Server").empty());  // nobody logged in: not claimed yet
    LoginAsTourist(server, 2);
    ASSERT_TRUE(PumpRequests(server, "StoreBuyGoods2Server", 1));
    auto claims = server.RequestsOf("StoreBuyGoods2Server");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].content["receipt"], order);
    EXPECT_EQ(claims[0].content["number"], 1);
    ASSERT_TRUE(Pump([] { return PayReSend::Instance().localPayInfo.payInfos.empty(); }));
}

TEST_F(PurchaseRoad, RefusedAndRepeatedReceiptsAndReorderedVerdictsEachDeliverOnce) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    server.ReorderVerifications(2);
    // Two purchases paid one after the other; their verdicts come back reversed.
    std::vector<std::string> orders;
    for (int i = 0; i < 2; ++i) {
        StorePayController::Pay("gem6");
        ASSERT_TRUE(Pump([&] { return Payments().size() == orders.size() + 1; }));
        orders.push_back(Payments().back().Get("OrderID"));
    }
    server.SetReceiptCode(orders[1], ErrorCodeDefine::StroePay_VerificationFailed);
    NativePaid(orders[0]);
    NativePaid(orders[1]);
    ASSERT_TRUE(Pump([this] { return m_results.size() == 2; }));
    FramesFor(3.0f);
    ASSERT_EQ(m_results.size(), 2u);
    std::map<int, int> codes;
    for (const auto& r : m_results) ++codes[r.code];
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[ErrorCodeDefine::StroePay_VerificationFailed], 1);
    EXPECT_TRUE(ResendMessageManager::msgs.empty());
}

TEST_F(PurchaseRoad, LocalRefusalsBecomeResults) {
    peers::FwControllerServer server;
    Launch(server);
    StorePayController::Pay("gem6");  // not logged in
    LoginAsTourist(server);
    StorePayController::Init(Products());
    StorePayController::Pay("nosuch");  // goods nobody sells
    server.SetPrePayCode(ErrorCodeDefine::StroePay_ConfigError);
    StorePayController::Pay("gem6");
    ASSERT_TRUE(Pump([this] { return m_results.size() == 3; }));
    EXPECT_EQ(m_results[0].code, ErrorCodeDefine::StroePay_NoLogin);
    EXPECT_EQ(m_results[0].error, "No login!");
    EXPECT_EQ(m_results[1].code, ErrorCodeDefine::StorePay_ErrorGoodsID);
    EXPECT_EQ(m_results[2].code, -1);  // the refused prepay pays nothing
    EXPECT_TRUE(Payments().empty());
}

TEST_F(PurchaseRoad, ASlowVerdictIsClaimedAgainAndStillDeliveredOnce) {
    peers::FwControllerServer server;
    server.SetVerificationDelay(std::chrono::milliseconds(1500));
    Launch(server);
    int verdicts = 0;
    auto count = InputEventHandle<InputNetworkMessageEvent>::Bind(this, [&](InputNetworkMessageEvent& e) {
        verdicts += e.m_MessgaeType == "StoreBuyGoods2Client";
    });
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(count);
    LoginAsTourist(server);
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    ASSERT_TRUE(Pump([] { return !Payments().empty(); }));
    const std::string order = Payments()[0].Get("OrderID");
    NativePaid(order);
    // Frames of 50 ms: the queue claims again every 2 s while the first verdict is on its way.
    ASSERT_TRUE(Pump([&] { return server.RequestsOf("StoreBuyGoods2Server").size() >= 2; },
                     std::chrono::seconds(5), 0.05f));
    // Both verdicts arrive (the second for a repeated receipt); one outcome.
    ASSERT_TRUE(Pump([&] { return verdicts == 2; }));
    FramesFor(1.0f);
    InputManager::RemoveAllEventListener<InputNetworkMessageEvent>(count);
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, 0);
    EXPECT_EQ(engine::FakeNativeSdk::RequestsOf("Pay", "ClearPurchase").size(), 1u);
}

// ---- Real-name rules through the server

TEST_F(PurchaseRoad, TheRealNameStateComesFromTheServerAndAnUnverifiedPlayerCannotPay) {
    peers::FwControllerServer server;
    server.SetRealNameState({{"code", 0}, {"allPlayTime", 3600}, {"onlineTime", 3600}, {"canPlay", false},
                             {"adult", false}, {"night", false}, {"realNameStatus", "NotRealName"}});
    Launch(server, [] {
        engine::FakeNativeSdk::ScriptProperty("Channel", "OpenRealName", "true");
        engine::FakeNativeSdk::ScriptString("GetRealNameType", "NotRealName");
        engine::FakeNativeSdk::ScriptBool("IsAdult", false);
    });
    std::vector<RealNameLimitEvent> limits;
    GlobalEvent::AddTypeEvent<RealNameLimitEvent>(EventHandleT<RealNameLimitEvent>::Bind(
        this, [&](const RealNameLimitEvent& e, const ObjectArray&) { limits.push_back(e); }));
    LoginAsTourist(server);
    ASSERT_TRUE(Pump([&] { return !limits.empty(); }));
    EXPECT_EQ(server.RequestsOf("RequestRealNameState2Server")[0].content.dump(),
              R"({"realNameStatus":"NotRealName","isAdult":false})");
    EXPECT_EQ(limits[0].realNameLimitType, RealNameLimitType::NoRealNameMaxTimeLimit);
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0].code, -22);
    EXPECT_EQ(m_results[0].error, "请完成实名制认证后重试");
    EXPECT_TRUE(server.RequestsOf("PrePay2Service").empty());

    // The real-name service's logout demand logs the player out of the server.
    bool loggedOut = false;
    LoginGameController::OnUserLogout.Add(this, [&](const UserLogout2Client&) { loggedOut = true; });
    RealNameManager::GetInstance().OnNeedLogout();
    ASSERT_TRUE(Pump([&] { return loggedOut; }));
    EXPECT_EQ(server.RequestsOf("UserLogout2Server").size(), 1u);
    EXPECT_FALSE(LoginGameController::IsLogin());
}

// ---- The device report through the SDK layer's report service

class ServerControllers : public ControllerFixture {};

TEST_F(ServerControllers, TheDeviceReportGoesToTheServerOnceAfterAFirstLoginAndRegisterRepliesRaiseTheirEvent) {
    peers::FwControllerServer server;
    Launch(server);
    StaticReportController::Init();
    LoginAsTourist(server);
    ASSERT_TRUE(PumpRequests(server, "ClientReport2Server", 1));
    auto report = server.RequestsOf("ClientReport2Server")[0].content;
    EXPECT_EQ(report["eventName"], "ReportUserData");
    std::map<std::string, std::string> datas;
    std::vector<std::string> keys;
    for (const auto& kv : report["datas"]) {
        datas[kv["key"]] = kv["value"];
        keys.push_back(kv["key"]);
    }
    EXPECT_EQ(datas["uuid"], StorePayController::user->userID);
    EXPECT_EQ(datas["channel"], "Android");
    // The server gets the entries in the report's own order, not sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "channel", "brand", "deviceName", "version", "processorType",
                                              "processorCount", "net", "systemLanguage", "memorySize",
                                              "graphicMemorySize", "shaderLevel", "graphicDeviceType", "os", "ov",
                                              "resolution"}));
    // A re-login sends none.
    int relogins = 0;
    LoginGameController::OnUserLogin.Add(this, [&](const UserLogin2Client& r) { relogins += r.reloginState; });
    server.peer().DropClient();
    ASSERT_TRUE(PumpRequests(server, "UserLogin2Server", 2));
    // The reconnection ends with the re-login's reply: only then is the road clear for the next request.
    ASSERT_TRUE(Pump([&] { return relogins == 1 && server.peer().Connected(); }));
    FramesFor(0.2f);
    EXPECT_EQ(server.RequestsOf("ClientReport2Server").size(), 1u);

    std::vector<UserRegister2Client> registered;
    GlobalEvent::AddTypeEvent<UserRegister2Client>(EventHandleT<UserRegister2Client>::Bind(
        this, [&](const UserRegister2Client& r, const ObjectArray&) { registered.push_back(r); }));
    UserRegister2Server reg;
    reg.loginType = LoginPlatform::AccountLogin;
    reg.typeKey = "carol";
    reg.pw = "digest";
    JsonMessageProcessingController::SendMessage(reg);
    ASSERT_TRUE(Pump([&] { return registered.size() == 1; }));
    EXPECT_EQ(registered[0].code, 0);
    EXPECT_EQ(registered[0].typeKey, "carol");
    EXPECT_EQ(registered[0].loginType, LoginPlatform::AccountLogin);
}
