#include "ControllerFixture.h"

#include "netfw/ErrorCodeDefine.h"
#include "ui/InputNetworkEvents.h"

using nlohmann::ordered_json;

// ---- The purchase road -------------------------------------------------------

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

// ---- Login and reconnection --------------------------------------------------

class LoginRoad : public ControllerFixture {};

TEST_F(LoginRoad, LogsInIsDroppedAndIsLoggedInAgainByTheReconnection) {
    peers::FwControllerServer server;
    Launch(server);
    int starts = 0, ends = 0;
    AutoReconnectController::StartReconnect.Add(this, [&] { ++starts; });
    AutoReconnectController::EndReconnect.Add(this, [&] { ++ends; });
    std::vector<UserLogin2Client> replies;
    LoginGameController::OnUserLogin.Add(this, [&](const UserLogin2Client& r) { replies.push_back(r); });
    LoginAsTourist(server);
    auto first = server.RequestsOf("UserLogin2Server")[0].content;
    EXPECT_EQ(first["loginType"], "Tourist");
    EXPECT_EQ(first["platform"], 11);
    EXPECT_EQ(first["reloginState"], false);
    EXPECT_TRUE(ResendMessageManager::startResend);
    ASSERT_EQ(replies.size(), 1u);
    const std::string userID = replies[0].user.userID;
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
    EXPECT_EQ(SDKManager::UserID, userID);

    server.peer().DropClient();
    ASSERT_TRUE(Pump([&] { return starts == 1; }));
    ASSERT_TRUE(PumpRequests(server, "UserLogin2Server", 2));
    ASSERT_TRUE(Pump([&] { return replies.size() == 2; }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(server.peer().Accepted(), 2);
    auto again = server.RequestsOf("UserLogin2Server")[1].content;
    EXPECT_EQ(again["reloginState"], true);
    EXPECT_EQ(again["typeKey"], replies[0].user.typeKey);
    EXPECT_TRUE(replies[1].reloginState);
    EXPECT_TRUE(LoginGameController::IsLogin());
    EXPECT_EQ(replies[1].user.userID, userID);
}

TEST_F(LoginRoad, AnOverdueAnswerDropsTheConnectionAndTheLoginIsSentAgain) {
    peers::FwControllerServer server;
    server.DropLogins(1);
    Launch(server);
    LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
    ASSERT_TRUE(server.WaitRequests("UserLogin2Server", 1));
    FramesFor(3.1f);  // 3 s of scaled time without an answer
    ASSERT_TRUE(PumpRequests(server, "UserLogin2Server", 2));
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    EXPECT_EQ(server.RequestsOf("UserLogin2Server")[1].content["reloginState"], false);
}

TEST_F(LoginRoad, ARefusalAReplyWithoutUserAndTheServersLogout) {
    peers::FwControllerServer server;
    Launch(server);
    testsupport::LogCapture log;
    server.SetLoginCode(ErrorCodeDefine::Login_WrongAccountOrPassword);
    LoginGameController::Login(LoginPlatform::AccountLogin, " ann ", " pw ", "");
    ASSERT_TRUE(Pump([&] { return log.Contains("Login error code:20000"); }));
    EXPECT_FALSE(LoginGameController::IsLogin());
    EXPECT_FALSE(StorePayController::user.has_value());
    auto req = server.RequestsOf("UserLogin2Server")[0].content;
    EXPECT_EQ(req["typeKey"], "ann");
    EXPECT_FALSE(log.Contains(req["pw"].get<std::string>()));

    server.SetLoginCode(0);
    server.SetLoginWithoutUser(true);
    LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
    ASSERT_TRUE(Pump([&] { return log.Contains("UserLogin2Client without user: dropped"); }));
    EXPECT_FALSE(LoginGameController::IsLogin());

    server.SetLoginWithoutUser(false);
    LoginGameController::ReLogin();
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    bool loggedOut = false;
    LoginGameController::OnUserLogout.Add(this, [&](const UserLogout2Client&) { loggedOut = true; });
    LoginGameController::Logout();
    ASSERT_TRUE(Pump([&] { return loggedOut; }));
    EXPECT_FALSE(LoginGameController::IsLogin());
    EXPECT_FALSE(ResendMessageManager::startResend);
    EXPECT_FALSE(LoginGameController::loginMsg.has_value());
}

TEST_F(LoginRoad, OneProviderSubscriptionHoweverOftenALoginStarts) {
    peers::FwControllerServer server;
    Launch(server);
    // WeiXin waits for the native SDK; three starts before its result.
    for (int i = 0; i < 3; ++i) LoginGameController::Login(LoginPlatform::WeiXin, "", "", "");
    EXPECT_EQ(engine::FakeNativeSdk::RequestsOf("Login", "Login").size(), 3u);
    OnLoginInfo info;
    info.isSuccess = true;
    info.accountId = "wx-open-id";
    info.loginPlatform = LoginPlatform::WeiXin;
    SDKManager::LoginCallBack.Invoke(info);  // one native result: one login request
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    FramesFor(0.1f);
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
    SDKManager::LoginCallBack.Invoke(info);  // the subscription is gone
    FramesFor(0.1f);
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
}

// ---- The other controllers against the server --------------------------------

class ServerControllers : public ControllerFixture {};

TEST_F(ServerControllers, ShopPushesTablesAndPurchases) {
    peers::FwControllerServer server;
    Launch(server);
    GeneralGameShopController::Init();
    int updates = 0, tables = 0;
    std::vector<GeneralShopBuyGoods2Client> answers;
    GeneralGameShopController::OnGeneralShopInfoUpdate.Add(this, [&](const GameShopInfoData&) { ++updates; });
    GeneralGameShopController::OnGeneralShopTableDataUpdate.Add(this, [&] { ++tables; });
    GeneralGameShopController::OnPlayerBuyGoodsResult.Add(this, [&](const GeneralShopBuyGoods2Client& a) { answers.push_back(a); });
    ordered_json goods = {{"goodID", "g1"}, {"name", "Brush"}, {"price", 9.9}, {"nowPrice", 9.9}};
    ASSERT_TRUE(server.PushShop({{"shopType", "coin"}, {"shopGoodsInfoDetails", {goods}}}));
    ASSERT_TRUE(server.PushShop({{"shopType", "coin"}, {"shopGoodsInfoDetails", ordered_json::array()}}));
    ASSERT_TRUE(server.PushShopTable("GameRewardData", {R"({"rewardType":"item","key":"k1","number":2,"reason":"r"})"}));
    ASSERT_TRUE(server.PushShopTableComplete());
    ASSERT_TRUE(Pump([&] { return tables == 1; }));
    EXPECT_EQ(updates, 2);
    ASSERT_NE(GeneralGameShopController::GetShopInfo("coin"), nullptr);
    EXPECT_TRUE(GeneralGameShopController::GetShopInfo("coin")->shopGoodsInfoDetails.empty());
    auto rows = GeneralGameShopController::GetShopTableData<GameRewardData>();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].key, "k1");
    server.PushShopTable("GameRewardData", {R"({"key":"k2"})", R"({"key":"k3"})"});
    // Not Base64: the push is dropped with an error and the table stays.
    server.Send("GeneralShopTableData2Client", {{"classType", "GameRewardData"}, {"content", {"not base64 !"}}});
    ASSERT_TRUE(Pump([] { return GeneralGameShopController::GetShopTableData<GameRewardData>()->size() == 2; }));
    server.SetShopBuyCode(ErrorCodeDefine::GeneralGameShop_CoinNotEnough);
    testsupport::LogCapture log;
    GeneralGameShopController::Buy("coin", "g1", 2);
    ASSERT_TRUE(Pump([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0].code, 30103);
    EXPECT_EQ(answers[0].buyNum, 2);
    EXPECT_TRUE(log.Contains("coin商店购买失败! GoodID:g1 code:30103"));
    EXPECT_EQ(server.RequestsOf("GeneralShopBuyGoods2Server")[0].content.dump(),
              R"({"shopType":"coin","goodsID":"g1","buyNum":2})");
}

TEST_F(ServerControllers, AccountMergeBindsAndTellsTheStore) {
    peers::FwControllerServer server;
    Launch(server);
    AccountMergeController::Init();
    std::vector<std::vector<LoginPlatform>> bound;
    AccountMergeController::OnRequsetAreadyBindPlatformCallBack.Add(this, [&](const std::vector<LoginPlatform>& l) { bound.push_back(l); });
    LoginAsTourist(server);
    ASSERT_TRUE(Pump([&] { return bound.size() == 1; }));
    EXPECT_EQ(bound[0], std::vector<LoginPlatform>{LoginPlatform::Tourist});
    EXPECT_FALSE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));

    std::vector<AccountMergeInfo2Client> infos;
    std::vector<ConfirmMergeExistAccount2Client> outcomes;
    AccountMergeController::OnMergeAccountExist.Add(this, [&](const AccountMergeInfo2Client& e) { infos.push_back(e); });
    AccountMergeController::OnConfirmMergeExistAccountCallback.Add(this, [&](const ConfirmMergeExistAccount2Client& e) { outcomes.push_back(e); });
    AccountMergeController::MergeLoginPlatform(LoginPlatform::AccountLogin, "bob", "secret");
    ASSERT_TRUE(Pump([&] { return infos.size() == 1; }));
    auto sent = server.RequestsOf("AccountMergeInfo2Server")[0].content;
    EXPECT_EQ(sent["loginType"], "AccountLogin");
    EXPECT_EQ(sent["typeKey"], "bob");
    EXPECT_FALSE(infos[0].alreadyExistAccount);
    AccountMergeController::ConfirmMerge(true);
    ASSERT_TRUE(Pump([&] { return outcomes.size() == 1; }));
    EXPECT_EQ(outcomes[0].code, 0);
    EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform(),
              (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::AccountLogin}));
    EXPECT_TRUE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));
    AccountMergeController::ConfirmMerge(true);  // the same platform again: logged, list unchanged, still told
    ASSERT_TRUE(Pump([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(AccountMergeController::GetAreadyBindPlatform().size(), 2u);
}

TEST_F(ServerControllers, AnnouncementsRedeemCodesSmsAndTheDeviceReport) {
    peers::FwControllerServer server;
    Launch(server);
    AnnouncementController::Init();
    RemeedCodeController::Init();
    StaticReportController::Init();
    std::vector<AnnouncementContent2Client> notices;
    AnnouncementController::OnAnnouncementMessage.Add(this, [&](const AnnouncementContent2Client& a) { notices.push_back(a); });
    std::vector<RemeedCodeUse2Client> redeemed;
    RemeedCodeController::OnUserRemeedCode.Add(this, [&](const RemeedCodeUse2Client& r) { redeemed.push_back(r); });
    std::vector<ReplySendSMS2Client> sms;
    SMSController::SendResult.Add(this, [&](const ReplySendSMS2Client& r) { sms.push_back(r); });

    testsupport::LogCapture log;
    SMSController::SendByTemplate("13800000000", "T1", {"1234"});
    EXPECT_TRUE(log.Contains("请先登录"));
    LoginAsTourist(server);
    server.PushAnnouncement({{"id", "n1"}, {"titleName", "开馆"}, {"content", "欢迎"},
                             {"rewardDatas", {{{"rewardType", "coin"}, {"key", "gold"}, {"number", 5}, {"reason", "r"}}}},
                             {"useTag", "t"}});
    ASSERT_TRUE(Pump([&] { return notices.size() == 1; }));
    EXPECT_EQ(notices[0].rewardDatas.at(0).number, 5);
    EXPECT_TRUE(AnnouncementController::GetMessageCache().empty());  // the game caches, not the controller
    AnnouncementController::ConfirmMessage("n1", "t");
    server.AddRedeemCode("GIFT", {{{"rewardType", "item"}, {"key", "vase"}, {"number", 1}, {"reason", "gift"}}});
    RemeedCodeController::UseRemeedCode("GIFT");
    RemeedCodeController::UseRemeedCode("GIFT");
    RemeedCodeController::UseRemeedCode("NOPE");
    SMSController::SendByTemplate("13800000000", "T1", {"1234"});
    ASSERT_TRUE(Pump([&] { return redeemed.size() == 3 && sms.size() == 1; }));
    EXPECT_EQ(redeemed[0].code, 0);
    EXPECT_EQ(redeemed[0].rewardDatas.at(0).key, "vase");
    EXPECT_EQ(redeemed[1].code, ErrorCodeDefine::RedeemCode_CantRepeatUse);
    EXPECT_EQ(redeemed[2].code, ErrorCodeDefine::RedeemCode_DontHave);
    EXPECT_EQ(server.RequestsOf("AnnouncementConfirm2Server")[0].content.dump(), R"({"id":"n1","useTag":"t"})");
    EXPECT_EQ(server.RequestsOf("SendSMSData2Server")[0].content.dump(),
              R"({"internationalTelephoneCode":"86","phoneNumber":"13800000000","templateID":"T1","parameters":["1234"]})");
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

// ---- Real-name rules through the server --------------------------------------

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
