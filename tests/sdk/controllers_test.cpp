#include "ControllerFixture.h"

#include "netfw/ErrorCodeDefine.h"
#include "support/ErrorOf.h"
#include "netfw/controllers/GeneralShopRecords.h"
#include "sdk/providers/PayWatchdog.h"
#include "sdk/providers/PublicPayClass.h"
#include "ui/InputNetworkEvents.h"

class Controllers : public ControllerFixture {
protected:
    // The facade with the login table served from a text.
    void WithLoginTable() {
        m_resources["LoginConfigData"] =
            "id\tloginName\tUIIcon\tUseItem\tDescription\tLoginClassName\tSupportPlatform\tCustomInfo\r\n"
            "type\tEnum|LoginPlatform\tString\tBool\tString\tString\tStringArray\tString\r\n"
            "default\tAccountLogin\tnull\tfalse\tnull\tnull\tnull\tnull\r\n"
            "t\tTourist\ti\tfalse\td\tTouristLoginSDKClass\tAndroid\tcx\r\n"
            "w\tWeiXin\ti\tfalse\td\tWXLoginSDKClass\tIPhonePlayer\tnull\r\n"
            "a\tAccountLogin\ti\ttrue\td\tAccountLoginSDKClass\tnull\tnull\r\n";
    }
};

TEST_F(Controllers, OfferedLoginsFromTheTableOrTheChannelProperty) {
    peers::FwControllerServer server;
    Launch(server);
    WithLoginTable();
    std::vector<std::shared_ptr<LoginConfigData>> list;
    EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    ASSERT_EQ(list.size(), 2u);  // Android row and the every-platform row, in table order
    EXPECT_EQ(list[0]->m_key, "t");
    EXPECT_EQ(list[1]->m_key, "a");

    testsupport::LogCapture log;
    SDKManager::SetPropertiesFromLocal("LoginPlatform", "zz|w");
    engine::FakeNativeSdk::ScriptProperty("Channel", "LoginPlatform", "zz|w");
    EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_key, "w");
    EXPECT_TRUE(log.Contains("获取登录配置失败：zz"));
    LoginConfigData row;
    EXPECT_EQ(testsupport::ErrorOf([&] { row.LoadData("zz"); }),
              "LoginConfigDataGenerate LoadData Exception Not Fond key ->zz<-");
}

TEST_F(Controllers, DirectlyLoginStartsTheFirstRowAndAnEmptyListStartsNothing) {
    peers::FwControllerServer server;
    Launch(server);
    WithLoginTable();
    engine::FakeNativeSdk::ScriptProperty("Channel", "DirectlyLogin", "true");
    engine::FakeNativeSdk::ScriptProperty("Channel", "LoginPlatform", "zz");
    std::vector<std::shared_ptr<LoginConfigData>> list;
    testsupport::LogCapture log;
    EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    EXPECT_TRUE(log.Contains("DirectlyLogin: no login platform offered"));

    engine::FakeNativeSdk::ScriptProperty("Channel", "LoginPlatform", "t");
    std::vector<OnLoginInfo> results;
    LoginGameController::OnSDKLoginCallBack.Add(this, [&](const OnLoginInfo& i) { results.push_back(i); });
    EXPECT_TRUE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    ASSERT_EQ(results.size(), 1u);  // the tourist provider answers at once
    EXPECT_TRUE(LoginGameController::isClickLogin);
    EXPECT_EQ(LoginGameController::PlayerLoginPlatform, LoginPlatform::Tourist);
    ASSERT_TRUE(server.WaitRequests("UserLogin2Server", 1));
}

TEST_F(Controllers, ReconnectionSettingsAndRepeatedBreaks) {
    AutoReconnectController::SetDelayTime(0.5f);
    EXPECT_EQ(AutoReconnectController::DelayTime(), 1.0f);
    AutoReconnectController::SetDelayTime(2.5f);
    EXPECT_EQ(AutoReconnectController::DelayTime(), 2.5f);
    int starts = 0, ends = 0;
    AutoReconnectController::StartReconnect.Add(this, [&] { ++starts; });
    AutoReconnectController::EndReconnect.Add(this, [&] { ++ends; });
    testsupport::LogCapture log;
    InputNetworkConnectStatusEvent brk(NetworkState::ConnectBreak), failed(NetworkState::FaildToConnect),
        up(NetworkState::Connected);
    AutoReconnectController::OnNetworkConenctStatus(brk);
    AutoReconnectController::OnNetworkConenctStatus(failed);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(log.Contains("OnNetworkConenctStatus :FaildToConnect True"));
    AutoReconnectController::OnNetworkConenctStatus(up);
    EXPECT_EQ(ends, 1);
    AutoReconnectController::SetOpen(false);
    AutoReconnectController::OnNetworkConenctStatus(brk);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(AutoReconnectController::startReconenct);
    AutoReconnectController::OnNetworkConenctStatus(up);
    EXPECT_EQ(ends, 1);
    // ReLogin before any provider login sends nothing.
    LoginGameController::ReLogin();
    EXPECT_FALSE(LoginGameController::loginMsg.has_value());
}

TEST_F(Controllers, SpendingCheckAsksWholeCentsAndSeveralPlatformsFallBackToTheFirst) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    std::vector<int> asked;
    GlobalEvent::AddTypeEvent<CheckPayLimitEvent>(EventHandleT<CheckPayLimitEvent>::Bind(
        this, [&](const CheckPayLimitEvent& e, const ObjectArray&) { asked.push_back(e.payAmount); }));
    auto six = std::make_shared<LocalizedGoodsInfo>("a", GoodsType::NORMAL, 6.0f, "CNY", "A");
    auto odd = std::make_shared<LocalizedGoodsInfo>("b", GoodsType::NORMAL, 0.999f, "CNY", "B");
    StorePayController::OnOnSelectPayPlatform(six, std::make_shared<PayPlatformInfo>("WX"));
    StorePayController::OnOnSelectPayPlatform(odd, std::make_shared<PayPlatformInfo>("WX"));
    EXPECT_EQ(asked, (std::vector<int>{600, 99}));

    SDKManager::allPayPlatformInfos = PayPlatformInfo::GetAllPayPlatform("WX|AliPay@t");
    testsupport::LogCapture log;
    std::vector<std::string> chosen;
    StorePayController::OnSelectPayPlatformCallBack.Add(
        this, [&](std::shared_ptr<LocalizedGoodsInfo>, std::shared_ptr<PayPlatformInfo> p) { chosen.push_back(p->SDKName); });
    StorePayController::SelectPayPlatform(six);
    EXPECT_TRUE(log.Contains("为了不卡住流程， 暂时默认调用第一个支付方式"));
    EXPECT_EQ(chosen, std::vector<std::string>{"WX"});
    StorePayController::OnSelectPayPlatformCallBack.Clear();
    StorePayController::SelectPayPlatform(six);
    ASSERT_FALSE(m_results.empty());
    EXPECT_EQ(m_results.back().code, -11);
    StorePayController::OnOnSelectPayPlatform(six, nullptr);
    EXPECT_EQ(m_results.back().code, -10);
}

TEST(ReportController, AdvertEventNames) {
    using S = ReportController::ADState;
    auto m = ReportController::BuildADEventData("ad_reward", S::Click, true, "hall");
    std::vector<std::pair<std::string, std::string>> want = {
        {"ad_id", "reward"}, {"name", "Click"}, {"cause", "reward"}, {"result", "True"}, {"source", "hall"}};
    EXPECT_EQ(m, want);
    EXPECT_EQ(ReportController::BuildADEventData("AD_BANNER", S::Load, false, "")[0].second, "BANNER");
    EXPECT_EQ(ReportController::BuildADEventData("my_ad_x", S::Play, false, "")[0].second, "ad_x");
    testsupport::LogCapture log;
    EXPECT_TRUE(ReportController::BuildADEventData("", S::Play, true, "").empty());
    EXPECT_TRUE(ReportController::BuildADEventData("banner", S::Play, true, "").empty());
    EXPECT_TRUE(log.Contains("上报广告名不合规则：banner"));
}

TEST(StaticReportController, DeviceReportOrderAndResolution) {
    engine::Screen::width = 1080;
    engine::Screen::height = 2340;
    engine::SystemInfo::deviceModel = "Pixel 7";
    auto info = StaticReportController::BuildDeviceInfo("u9");
    std::vector<std::string> keys;
    for (const auto& [k, v] : info) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "channel", "brand", "deviceName", "version", "processorType",
                                              "processorCount", "net", "systemLanguage", "memorySize",
                                              "graphicMemorySize", "shaderLevel", "graphicDeviceType", "os", "ov",
                                              "resolution"}));
    EXPECT_EQ(info[0].second, "u9");
    EXPECT_EQ(info[1].second, "Android");
    EXPECT_EQ(info[2].second, "Pixel");
    EXPECT_EQ(info.back().second, "2340x1080");
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    engine::SystemInfo::deviceModel = "headless";
}

TEST(GeneralShopRecords, DefaultsPricesAndTimeWindows) {
    ShopGoodsInfoDetails goods;
    EXPECT_TRUE(goods.getCanBuy());
    EXPECT_EQ(goods.GetNowPriceInt(), -1);
    goods.setNowPrice(9.9f);
    EXPECT_EQ(goods.GetNowPriceInt(), 9);
    EXPECT_EQ(GoodsBuyNumOfTimeLimitInfo{}.getBuyTimesLimit(), -1);
    GoodsBuyTimeLimitInfo window;
    window.timeRange = "2026-01-02 03:04:05=2026-02-03 04:05:06";
    GoodsBuyTimeLimitInfo::TimePoint start, end;
    window.GetTimeRange(start, end);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(end - start).count(),
              32 * 86400 + 3600 + 60 + 1);
    testsupport::LogCapture log;
    window.timeRange = "2026-01-02 03:04:05";
    const auto before = std::chrono::system_clock::now();
    window.GetTimeRange(start, end);
    EXPECT_TRUE(log.Contains("转换时间格式失败：2026-01-02 03:04:05"));
    EXPECT_LT(start, before);
    EXPECT_GE(end, before - std::chrono::seconds(1));
}

TEST(AccountMergeController, StoreUseOfAGuestOnlyAccount) {
    AccountMergeController::areadyBindPlatform = {LoginPlatform::Tourist};
    EXPECT_FALSE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));
    AccountMergeController::areadyBindPlatform = {LoginPlatform::Tourist, LoginPlatform::WeiXin};
    EXPECT_TRUE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));
    AccountMergeController::areadyBindPlatform.clear();
    EXPECT_TRUE(AccountMergeController::CheckCanUseStore(LoginPlatform::Tourist));
}

TEST_F(Controllers, OffThePhoneThePlatformListIsNotAskedAndTheStoreNameIsEmpty) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
    SDKManager::allPayPlatformInfos = PayPlatformInfo::GetAllPayPlatform("WX|AliPay");
    testsupport::LogCapture log;
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    EXPECT_TRUE(log.Contains("OnOnSelectPayPlatform SDK：  tag:"));
    // The facade's Pay without a store name: the bridge asks the native side about an empty name.
    EXPECT_FALSE(log.Contains("为了不卡住流程"));
    ASSERT_NE(StorePayController::m_payPlatform, nullptr);
    EXPECT_EQ(StorePayController::m_payPlatform->SDKName, "");
}

TEST_F(Controllers, ALoginRefusalLeavesTheStoreUserAndStillAsksForBoundPlatforms) {
    peers::FwControllerServer server;
    Launch(server);
    AccountMergeController::Init();
    LoginAsTourist(server);
    const std::string userID = StorePayController::user->userID;
    server.SetLoginCode(ErrorCodeDefine::Login_OtherPlaceLogin);
    LoginGameController::Login(LoginPlatform::AccountLogin, "bob", "pw", "");
    ASSERT_TRUE(PumpRequests(server, "RequsetAreadyBindPlatform2Server", 2));
    EXPECT_EQ(StorePayController::user->userID, userID);
}

TEST_F(Controllers, ABindingWhileOneWaitsIsRefusedAndAFailedProviderLoginIsTold) {
    peers::FwControllerServer server;
    Launch(server);
    AccountMergeController::Init();
    std::vector<ConfirmMergeExistAccount2Client> outcomes;
    AccountMergeController::OnConfirmMergeExistAccountCallback.Add(
        this, [&](const ConfirmMergeExistAccount2Client& e) { outcomes.push_back(e); });
    testsupport::LogCapture log;
    // WeiXin goes to the native SDK and waits for its callback.
    AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");
    AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");
    EXPECT_TRUE(log.Contains("AccountMergeController => 等待sdk返回登录信息"));
    OnLoginInfo failed;
    failed.isSuccess = false;
    failed.loginPlatform = LoginPlatform::WeiXin;
    SDKManager::LoginCallBack.Invoke(failed);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].code, -1);
    EXPECT_EQ(outcomes[0].loginType, LoginPlatform::WeiXin);
    EXPECT_FALSE(AccountMergeController::isWaiting);
    SDKManager::LoginCallBack.Invoke(failed);  // unsubscribed: nothing more
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(Controllers, LocalizedPricesFromTheSdkReachTheProduct) {
    peers::FwControllerServer server;
    Launch(server);
    StorePayController::Init(Products());
    testsupport::LogCapture log;
    GoodsInfoFromSDK info;
    info.goodsId = "gem6";
    info.localizedPriceString = "¥6.00";
    SDKManager::s_goodsInfoCallBack.Invoke(info);
    EXPECT_EQ(StorePayController::GetGoodsInfo("gem6")->localizedPriceString, "¥6.00");
    EXPECT_TRUE(log.Contains("GetGoodsInfoFromSDK =====id:gem6=====price:¥6.00"));
    info.goodsId = "other";
    SDKManager::s_goodsInfoCallBack.Invoke(info);
    EXPECT_EQ(StorePayController::GetGoodsInfo("other"), nullptr);
}

TEST_F(Controllers, TheWatchdogEndsOnTheGamesOutcomeForItsGoods) {
    peers::FwControllerServer server;
    Launch(server);
    auto pay = std::dynamic_pointer_cast<PublicPayClass>(SDKManager::GetPayService("PublicPayClass"));
    ASSERT_TRUE(pay);
    PayWatchdog dog;
    PayInfo info("gem6", "Gems", "", GoodsType::NORMAL, "o1", 6.0f, "CNY", "u", "WX");
    dog.Start(info, StoreName::WX);
    StorePayController::OnVerificationResultCallBack(PayResult(-21, "other", "x"));
    EXPECT_TRUE(dog.running());
    StorePayController::OnVerificationResultCallBack(PayResult(-21, "gem6", "x"));
    EXPECT_FALSE(dog.running());
    EXPECT_TRUE(dog.payResponse());
}

TEST_F(Controllers, AReloginReplyLeavesTheAnswerWatchAndTheResendSwitchAsTheyWere) {
    SetScheme(nlohmann::ordered_json::object());
    SDKManager::Init();
    SdkSetup::Install();
    LoginGameController::isClickLogin = true;
    ResendMessageManager::startResend = false;
    std::vector<bool> seen;
    LoginGameController::OnUserLogin.Add(this, [&](const UserLogin2Client& r) { seen.push_back(r.reloginState); });
    UserLogin2Client reply;
    reply.user.userID = "u5";
    reply.reloginState = true;
    LoginGameController::OnUserLoginEvent(reply, {});
    EXPECT_TRUE(LoginGameController::IsLogin());
    EXPECT_TRUE(LoginGameController::isClickLogin);
    EXPECT_FALSE(ResendMessageManager::startResend);
    EXPECT_EQ(SDKManager::UserID, "u5");
    reply.reloginState = false;
    LoginGameController::OnUserLoginEvent(reply, {});
    EXPECT_FALSE(LoginGameController::isClickLogin);
    EXPECT_TRUE(ResendMessageManager::startResend);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}
