/*
 * Checks the controllers in small pieces, often by calling their handlers and helpers directly
 * with hand-made events, replies and callback results. The fixture's channel, login and pay
 * objects supply properties and provider results, and a server is launched where a request or a
 * login is needed. The controllers keep settings, flags and bound platforms in static members, so
 * a case sets the state it depends on and then reads those members or the captured log. The record
 * and report cases need no connection: they compare values derived from prices, time ranges, ad
 * names and device data.
 */
#include "ControllerFixture.h"

#include "netfw/ErrorCodeDefine.h"
#include "netfw/controllers/GeneralShopRecords.h"
#include "support/ErrorOf.h"
#include "ui/InputNetworkEvents.h"

class Controllers : public ControllerFixture {
protected:
    // The login table served from a text.
    void WithLoginTable() {
        // Tab-separated text: a row of column names, a row of types, a row of defaults, then the
        // data. In SupportPlatform, t names Android, w names IPhonePlayer, and a holds null, which
        // means every platform.
        m_resources["LoginConfigData"] =
            "id\tloginName\tUIIcon\tUseItem\tDescription\tLoginClassName\tSupportPlatform\tCustomInfo\r\n"
            "type\tEnum|LoginPlatform\tString\tBool\tString\tString\tStringArray\tString\r\n"
            "default\tAccountLogin\tnull\tfalse\tnull\tnull\tnull\tnull\r\n"
            "t\tTourist\ti\tfalse\td\tTouristLoginSDKClass\tAndroid\tcx\r\n"
            "w\tWeiXin\ti\tfalse\td\tWXLoginSDKClass\tIPhonePlayer\tnull\r\n"
            "a\tAccountLogin\ti\ttrue\td\tAccountLoginSDKClass\tnull\tnull\r\n";
    }
};

namespace {
using ReportControllerTest = nettest::NetfwFixture;
using StaticReportControllerTest = nettest::NetfwFixture;
using GeneralShopRecordsTest = nettest::NetfwFixture;
using AccountMergeControllerTest = nettest::NetfwFixture;
}  // namespace

TEST_F(Controllers, OfferedLoginsFromTheTableOrTheChannelProperty) {
    peers::FwControllerServer server;
    Launch(server);
    WithLoginTable();
    std::vector<std::shared_ptr<LoginConfigData>> list;
    // False means that no login was started and the list holds the rows to offer. w is left out
    // because it names another platform.
    EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    ASSERT_EQ(list.size(), 2u);  // Android row and the every-platform row, in table order
    EXPECT_EQ(list[0]->m_key, "t");
    EXPECT_EQ(list[1]->m_key, "a");

    testsupport::LogCapture log;
    // The channel property replaces the platform filter: its keys are split at the bar, the
    // unknown zz is logged and skipped, and w is offered although its row names only IPhonePlayer.
    // The list is refilled, not appended to.
    channel.values["LoginPlatform"] = "zz|w";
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
    channel.values["DirectlyLogin"] = "true";
    // zz matches no row, so direct login has nothing to start: the call returns false and no
    // provider is asked.
    channel.values["LoginPlatform"] = "zz";
    std::vector<std::shared_ptr<LoginConfigData>> list;
    testsupport::LogCapture log;
    EXPECT_FALSE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    EXPECT_TRUE(log.Contains("DirectlyLogin: no login platform offered"));
    EXPECT_TRUE(logins.empty());

    channel.values["LoginPlatform"] = "t";
    std::vector<OnLoginInfo> results;
    LoginGameController::OnSDKLoginCallBack.Add(this, [&](const OnLoginInfo& i) { results.push_back(i); });
    EXPECT_TRUE(LoginGameController::CheckAutoLoginOrGetLoginPlatforms(list));
    ASSERT_EQ(results.size(), 1u);  // the tourist provider answers at once
    EXPECT_EQ(logins, std::vector<LoginPlatform>{LoginPlatform::Tourist});
    EXPECT_TRUE(LoginGameController::isClickLogin);
    EXPECT_EQ(LoginGameController::PlayerLoginPlatform, LoginPlatform::Tourist);
    ASSERT_TRUE(server.WaitRequests("UserLogin2Server", 1));
}

TEST_F(Controllers, ReconnectionSettingsAndRepeatedBreaks) {
    AutoReconnectController::SetDelayTime(0.5f);
    // The short delay is not taken over as given: 0.5 reads back as 1, while 2.5 is kept.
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
    // A failed attempt during a reconnection belongs to the same outage, so the start event is not
    // raised again.
    AutoReconnectController::OnNetworkConenctStatus(failed);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(log.Contains("OnNetworkConenctStatus :FaildToConnect True"));
    AutoReconnectController::OnNetworkConenctStatus(up);
    EXPECT_EQ(ends, 1);
    // Closed, the controller still notes the break in startReconenct but raises neither event, so
    // both counts stay at 1.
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

TEST_F(ReportControllerTest, AdvertEventNames) {
    using S = ReportController::ADState;
    // The part up to the first underscore is cut off: ad_reward gives reward, AD_BANNER gives
    // BANNER and my_ad_x gives ad_x. What is left serves as ad_id and, here, as cause too.
    auto m = ReportController::BuildADEventData("ad_reward", S::Click, true, "hall");
    std::vector<std::pair<std::string, std::string>> want = {
        {"ad_id", "reward"}, {"name", "Click"}, {"cause", "reward"}, {"result", "True"}, {"source", "hall"}};
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(m.begin(), m.end())), want);
    EXPECT_EQ(ReportController::BuildADEventData("AD_BANNER", S::Load, false, "").at("ad_id"), "BANNER");
    EXPECT_EQ(ReportController::BuildADEventData("my_ad_x", S::Play, false, "").at("ad_id"), "ad_x");
    testsupport::LogCapture log;
    EXPECT_TRUE(ReportController::BuildADEventData("", S::Play, true, "").empty());
    EXPECT_TRUE(ReportController::BuildADEventData("banner", S::Play, true, "").empty());
    EXPECT_TRUE(log.Contains("上报广告名不合规则：banner"));
}

TEST_F(StaticReportControllerTest, DeviceReportOrderAndResolution) {
    // A portrait screen, to show that the larger side comes first in the result: 1080 by 2340 is
    // reported as 2340x1080.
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
    EXPECT_EQ(info.at("uuid"), "u9");
    EXPECT_EQ(info.at("channel"), "Android");
    EXPECT_EQ(info.at("brand"), "Pixel");
    EXPECT_EQ(info.at("resolution"), "2340x1080");
    // The engine values are global, so they are set again for the tests that follow.
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    engine::SystemInfo::deviceModel = "headless";
}

TEST_F(GeneralShopRecordsTest, DefaultsPricesAndTimeWindows) {
    ShopGoodsInfoDetails goods;
    EXPECT_TRUE(goods.getCanBuy());
    // -1 stands for a price that has not been set; once set, the fraction is dropped and 9.9 gives
    // 9.
    EXPECT_EQ(goods.GetNowPriceInt(), -1);
    goods.setNowPrice(9.9f);
    EXPECT_EQ(goods.GetNowPriceInt(), 9);
    EXPECT_EQ(GoodsBuyNumOfTimeLimitInfo{}.getBuyTimesLimit(), -1);
    GoodsBuyTimeLimitInfo window;
    window.timeRange = "2026-01-02 03:04:05=2026-02-03 04:05:06";
    GoodsBuyTimeLimitInfo::TimePoint start, end;
    window.GetTimeRange(start, end);
    // From 2 January to 3 February is 29 days to the 31st and 3 more, 32 in all; each part of the
    // clock time is one higher, which adds 3661 seconds.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(end - start).count(),
              32 * 86400 + 3600 + 60 + 1);
    testsupport::LogCapture log;
    // Without the equals sign there is no second time to read. The failure is logged, and the
    // resulting window starts in the past and ends no earlier than a second before the call.
    window.timeRange = "2026-01-02 03:04:05";
    const auto before = std::chrono::system_clock::now();
    window.GetTimeRange(start, end);
    EXPECT_TRUE(log.Contains("转换时间格式失败：2026-01-02 03:04:05"));
    EXPECT_LT(start, before);
    EXPECT_GE(end, before - std::chrono::seconds(1));
}

TEST_F(AccountMergeControllerTest, StoreUseOfAGuestOnlyAccount) {
    // The bound list is set directly, without a server. The store is barred when the guest login
    // is the sole binding; a second platform or an empty list allows it.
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
    // Switched after the login, so only the store runs as a desktop player. The platform list is
    // then not requested and the chosen payment platform has an empty SDK name.
    engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
    int asked = 0;
    pay.GetAllPayPlatformInfosFn = [&] {
        ++asked;
        return PayPlatformInfo::GetAllPayPlatform("WX|AliPay");
    };
    testsupport::LogCapture log;
    StorePayController::Init(Products());
    StorePayController::Pay("gem6");
    EXPECT_TRUE(log.Contains("OnOnSelectPayPlatform SDK：  tag:"));
    EXPECT_FALSE(log.Contains("为了不卡住流程"));
    EXPECT_EQ(asked, 0);
    ASSERT_NE(StorePayController::m_payPlatform, nullptr);
    EXPECT_EQ(StorePayController::m_payPlatform->SDKName, "");
}

TEST_F(Controllers, ALoginRefusalLeavesTheStoreUserAndStillAsksForBoundPlatforms) {
    peers::FwControllerServer server;
    Launch(server);
    AccountMergeController::Init();
    LoginAsTourist(server);
    const std::string storeUser = StorePayController::user->userID;
    server.SetLoginCode(ErrorCodeDefine::Login_OtherPlaceLogin);
    LoginGameController::Login(LoginPlatform::AccountLogin, "bob", "pw", "");
    // The first request follows the guest login, the second the refused one; its arrival shows
    // that the refusal has been handled, so the user can be checked.
    ASSERT_TRUE(PumpRequests(server, "RequsetAreadyBindPlatform2Server", 2));
    EXPECT_EQ(StorePayController::user->userID, storeUser);
}

TEST_F(Controllers, ABindingWhileOneWaitsIsRefusedAndAFailedProviderLoginIsTold) {
    peers::FwControllerServer server;
    Launch(server);
    AccountMergeController::Init();
    std::vector<ConfirmMergeExistAccount2Client> outcomes;
    AccountMergeController::OnConfirmMergeExistAccountCallback.Add(
        this, [&](const ConfirmMergeExistAccount2Client& e) { outcomes.push_back(e); });
    testsupport::LogCapture log;
    // WeiXin waits for the SDK layer's result.
    AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");
    AccountMergeController::MergeLoginPlatform(LoginPlatform::WeiXin, "", "");
    EXPECT_TRUE(log.Contains("AccountMergeController => 等待sdk返回登录信息"));
    EXPECT_EQ(logins, std::vector<LoginPlatform>{LoginPlatform::WeiXin});  // the second was refused
    OnLoginInfo failed;
    failed.isSuccess = false;
    failed.loginPlatform = LoginPlatform::WeiXin;
    // A failed provider login ends the binding at once: by the time Invoke returns, listeners have
    // been told through the confirm event with code -1, and the waiting flag is cleared so that
    // another binding can start.
    login.loginCallBack.Invoke(failed);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].code, -1);
    EXPECT_EQ(outcomes[0].loginType, LoginPlatform::WeiXin);
    EXPECT_FALSE(AccountMergeController::isWaiting);
    login.loginCallBack.Invoke(failed);  // unsubscribed: nothing more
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
    pay.goodsInfoCallBack.Invoke(info);
    EXPECT_EQ(StorePayController::GetGoodsInfo("gem6")->localizedPriceString, "¥6.00");
    EXPECT_TRUE(log.Contains("GetGoodsInfoFromSDK =====id:gem6=====price:¥6.00"));
    info.goodsId = "other";
    pay.goodsInfoCallBack.Invoke(info);
    EXPECT_EQ(StorePayController::GetGoodsInfo("other"), nullptr);
}

TEST_F(Controllers, AReloginReplyLeavesTheAnswerWatchAndTheResendSwitchAsTheyWere) {
    LoginGameController::isClickLogin = true;
    std::vector<bool> seen;
    LoginGameController::OnUserLogin.Add(this, [&](const UserLogin2Client& r) { seen.push_back(r.reloginState); });
    UserLogin2Client reply;
    reply.user.userID = "u5";
    reply.reloginState = true;
    // Handed straight to the handler, so no server is involved. A reply marked as relogin logs the
    // user in and passes on the user ID, but touches neither isClickLogin nor resending.
    LoginGameController::OnUserLoginEvent(reply, {});
    EXPECT_TRUE(LoginGameController::IsLogin());
    EXPECT_TRUE(LoginGameController::isClickLogin);
    EXPECT_TRUE(startResend.empty());
    EXPECT_EQ(userID, "u5");
    // The same reply without the mark ends the wait for an answer and turns resending on.
    // Listeners are told of both replies.
    reply.reloginState = false;
    LoginGameController::OnUserLoginEvent(reply, {});
    EXPECT_FALSE(LoginGameController::isClickLogin);
    EXPECT_EQ(startResend, std::vector<bool>{true});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}
