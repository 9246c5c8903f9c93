/*
 * Plays whole exchanges between the static controllers and a scripted server: a controller call
 * sends a request, frames are pumped until the answer has come back through the controller's
 * event, and then the request JSON recorded by the server and the controller's state are checked.
 * State and event lists are static, so handlers are registered with the test object as their
 * owner. Controllers with an Init get it before the traffic they listen for. The login cases cover
 * drops, refusals and provider results; the others run the shop, account binding, announcements,
 * redeem codes and SMS.
 */
#include "ControllerFixture.h"

#include "netfw/ErrorCodeDefine.h"

using nlohmann::ordered_json;

// ---- Login and reconnection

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
    EXPECT_EQ(startResend, std::vector<bool>{true});
    ASSERT_EQ(replies.size(), 1u);
    const std::string userID = replies[0].user.userID;
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
    EXPECT_EQ(this->userID, userID);

    // From here the test sends nothing itself: the break starts the reconnection, which connects
    // anew and then repeats the login.
    server.peer().DropClient();
    ASSERT_TRUE(Pump([&] { return starts == 1; }));
    ASSERT_TRUE(PumpRequests(server, "UserLogin2Server", 2));
    ASSERT_TRUE(Pump([&] { return replies.size() == 2; }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(server.peer().Accepted(), 2);
    auto again = server.RequestsOf("UserLogin2Server")[1].content;
    // The repeated login is marked as such and carries the typeKey the server gave out in the
    // first reply, which is how the same user comes back.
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
    // Called directly, since the first request is going to stay unanswered and there is no login
    // to wait for.
    LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
    ASSERT_TRUE(server.WaitRequests("UserLogin2Server", 1));
    FramesFor(3.1f);  // 3 s of scaled time without an answer
    ASSERT_TRUE(PumpRequests(server, "UserLogin2Server", 2));
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    // No login had succeeded yet, so the second request is still an ordinary login, although it
    // follows a dropped connection.
    EXPECT_EQ(server.RequestsOf("UserLogin2Server")[1].content["reloginState"], false);
}

TEST_F(LoginRoad, ARefusalAReplyWithoutUserAndTheServersLogout) {
    peers::FwControllerServer server;
    Launch(server);
    testsupport::LogCapture log;
    server.SetLoginCode(ErrorCodeDefine::Login_WrongAccountOrPassword);
    // The spaces around the account name are cut off before sending: the request holds ann.
    LoginGameController::Login(LoginPlatform::AccountLogin, " ann ", " pw ", "");
    ASSERT_TRUE(Pump([&] { return log.Contains("Login error code:20000"); }));
    EXPECT_FALSE(LoginGameController::IsLogin());
    EXPECT_FALSE(StorePayController::user.has_value());
    auto req = server.RequestsOf("UserLogin2Server")[0].content;
    EXPECT_EQ(req["typeKey"], "ann");
    // Takes the password in the form in which it was sent and checks that the log does not contain
    // it.
    EXPECT_FALSE(log.Contains(req["pw"].get<std::string>()));

    server.SetLoginCode(0);
    server.SetLoginWithoutUser(true);
    LoginGameController::Login(LoginPlatform::Tourist, "", "", "");
    // A success code without a user does not count as a login; the reply is dropped with a log
    // line.
    ASSERT_TRUE(Pump([&] { return log.Contains("UserLogin2Client without user: dropped"); }));
    EXPECT_FALSE(LoginGameController::IsLogin());

    server.SetLoginWithoutUser(false);
    // Takes no arguments because it repeats the request kept from the earlier Login, whose reply
    // was dropped. Logging out clears that request, as the last check shows.
    LoginGameController::ReLogin();
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    bool loggedOut = false;
    LoginGameController::OnUserLogout.Add(this, [&](const UserLogout2Client&) { loggedOut = true; });
    LoginGameController::Logout();
    ASSERT_TRUE(Pump([&] { return loggedOut; }));
    EXPECT_FALSE(LoginGameController::IsLogin());
    ASSERT_FALSE(startResend.empty());
    EXPECT_FALSE(startResend.back());
    EXPECT_FALSE(LoginGameController::loginMsg.has_value());
}

TEST_F(LoginRoad, OneProviderSubscriptionHoweverOftenALoginStarts) {
    peers::FwControllerServer server;
    Launch(server);
    // WeiXin waits for the SDK layer; three starts before its result.
    for (int i = 0; i < 3; ++i) LoginGameController::Login(LoginPlatform::WeiXin, "", "", "");
    // Each start reaches the login layer, so three are recorded, yet the single provider result
    // below yields one request to the server.
    EXPECT_EQ(logins, std::vector<LoginPlatform>(3, LoginPlatform::WeiXin));
    OnLoginInfo info;
    info.isSuccess = true;
    info.accountId = "wx-open-id";
    info.loginPlatform = LoginPlatform::WeiXin;
    login.loginCallBack.Invoke(info);  // one result: one login request
    ASSERT_TRUE(Pump([] { return LoginGameController::IsLogin(); }));
    FramesFor(0.1f);
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
    login.loginCallBack.Invoke(info);  // the subscription is gone
    FramesFor(0.1f);
    EXPECT_EQ(server.RequestsOf("UserLogin2Server").size(), 1u);
}

// ---- The other controllers against the server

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
    // Two pushes for the same shopType: the second, with an empty list, replaces the goods of the
    // first. The shop itself stays known, so GetShopInfo returns an entry and not null.
    ASSERT_TRUE(server.PushShop({{"shopType", "coin"}, {"shopGoodsInfoDetails", {goods}}}));
    ASSERT_TRUE(server.PushShop({{"shopType", "coin"}, {"shopGoodsInfoDetails", ordered_json::array()}}));
    ASSERT_TRUE(server.PushShopTable("GameRewardData", {R"({"rewardType":"item","key":"k1","number":2,"reason":"r"})"}));
    ASSERT_TRUE(server.PushShopTableComplete());
    // Waiting for the table event covers the shop pushes too: they were sent earlier on the same
    // connection, so both updates have been counted by then.
    ASSERT_TRUE(Pump([&] { return tables == 1; }));
    EXPECT_EQ(updates, 2);
    ASSERT_NE(GeneralGameShopController::GetShopInfo("coin"), nullptr);
    EXPECT_TRUE(GeneralGameShopController::GetShopInfo("coin")->shopGoodsInfoDetails.empty());
    auto rows = GeneralGameShopController::GetShopTableData<GameRewardData>();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].key, "k1");
    // A new push replaces the rows: two remain, k2 and k3, where adding them to k1 would give
    // three.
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
    // Compared as text, so the order of the fields counts too; it is not alphabetical.
    EXPECT_EQ(server.RequestsOf("GeneralShopBuyGoods2Server")[0].content.dump(),
              R"({"shopType":"coin","goodsID":"g1","buyNum":2})");
}

TEST_F(ServerControllers, AccountMergeBindsAndTellsTheStore) {
    peers::FwControllerServer server;
    Launch(server);
    // Init comes before the login because the list of bound platforms is fetched after the login,
    // without a call from the test.
    AccountMergeController::Init();
    std::vector<std::vector<LoginPlatform>> bound;
    AccountMergeController::OnRequsetAreadyBindPlatformCallBack.Add(this, [&](const std::vector<LoginPlatform>& l) { bound.push_back(l); });
    LoginAsTourist(server);
    ASSERT_TRUE(Pump([&] { return bound.size() == 1; }));
    EXPECT_EQ(bound[0], std::vector<LoginPlatform>{LoginPlatform::Tourist});
    // A guest account with no other binding may not use the store; the answer changes once
    // AccountLogin has been bound below.
    EXPECT_FALSE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));

    std::vector<AccountMergeInfo2Client> infos;
    std::vector<ConfirmMergeExistAccount2Client> outcomes;
    // Also raised when the platform has no account yet, with alreadyExistAccount false, so a
    // handler has to look at the flag.
    AccountMergeController::OnMergeAccountExist.Add(this, [&](const AccountMergeInfo2Client& e) { infos.push_back(e); });
    AccountMergeController::OnConfirmMergeExistAccountCallback.Add(this, [&](const ConfirmMergeExistAccount2Client& e) { outcomes.push_back(e); });
    // The first of two steps: this asks the server about the account, and ConfirmMerge(true) then
    // completes the binding.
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
    // Before a login the message is refused with a log line and not sent, so a single SMS answer
    // is expected at the end.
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
    // A valid use, a repeat and an unknown code. The answers come back in the order of the
    // requests, so they can be checked by index.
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
    // The caller gives no country code: the controller fills in 86.
    EXPECT_EQ(server.RequestsOf("SendSMSData2Server")[0].content.dump(),
              R"({"internationalTelephoneCode":"86","phoneNumber":"13800000000","templateID":"T1","parameters":["1234"]})");
}
