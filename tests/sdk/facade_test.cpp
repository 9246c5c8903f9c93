/*
 * Tests SDKManager as the single entry to login, payment, real-name, ad and analytics services.
 * Local services are built from the scheme during Init, so a test sets the platform and the scheme
 * first and calls Init afterwards. With the bridge on, native answers are merged with the local
 * ones or take precedence over them, and several tests fix that order.
 */
#include "SdkFixture.h"

#include "app/JsonUtils.h"
#include "engine/Object.h"
#include "sdk/ClientReportClass.h"

using nlohmann::ordered_json;

class SDKFacade : public SdkFixture {};

TEST_F(SDKFacade, WithoutConfigurationEveryFamilyTakesItsNotConfiguredPath) {
    // No scheme was served, so Init finds no services, and the calls below must still return
    // usable answers.
    SDKManager::Init();
    testsupport::LogCapture log;
    std::vector<OnPayInfo> outcomes;
    SDKManager::s_payCallBack.Add(this, [&](const OnPayInfo& i) { outcomes.push_back(i); });
    PayInfo pay("gem6", "Gems", "", GoodsType::NORMAL, "o1", 6.0f, "CNY", "u1", "WX");
    SDKManager::Pay(pay);
    // Both Pay overloads write the same text, but the one without a store name as a plain log and
    // the one naming a store as an error.
    EXPECT_EQ(log.Of(engine::LogType::Log).back(), "支付SDK 没有配置！ ");
    SDKManager::Pay("WX", pay);
    EXPECT_EQ(log.Errors().back(), "支付SDK 没有配置！ ");
    // Each purchase still gets its outcome.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_FALSE(outcomes[0].isSuccess);
    EXPECT_EQ(outcomes[0].goodsId, "gem6");
    // The real-name defaults do not restrict the player: adult, no check needed, and -1 for the
    // online time.
    EXPECT_TRUE(SDKManager::IsAdult());
    EXPECT_EQ(SDKManager::GetRealNameType(), RealNameStatus::NotNeed);
    EXPECT_EQ(SDKManager::GetTodayOnlineTime(), -1);
    auto platforms = SDKManager::GetAllPayPlatformInfos();
    ASSERT_EQ(platforms.size(), 1u);
    // The list is not empty without configuration; it holds one placeholder named None.
    EXPECT_EQ(platforms[0]->SDKName, "None");
    SDKManager::LoadAD(ADType::Reward, "");
    EXPECT_TRUE(log.Contains("广告SDK 没有配置！ "));
    EXPECT_FALSE(SDKManager::ADIsLoaded(ADType::Reward, ""));
}

// Init is left out on purpose: the exception must reach the caller instead of the event being lost
// silently.
TEST_F(SDKFacade, AnalyticsBeforeStartUpFailsToTheCaller) {
    EXPECT_THROW(SDKManager::Log("e", {}), std::logic_error);
}

TEST_F(SDKFacade, LoginByPlatformTakesTheFirstServiceOfferedHere) {
    // Scheme order sets the service index, so wx is service 0 even on a platform where it is not
    // offered.
    SetScheme({{"LoginScheme",
                {Entry("WXLoginSDKClass", {{"m_SDKName", "wx"}}), Entry("TouristLoginSDKClass", {{"m_SDKName", "t1"}}),
                 Entry("TouristLoginSDKClass", {{"m_SDKName", "t2"}})}}});
    SDKManager::Init();
    EXPECT_EQ(SDKManager::GetLoginService(0)->m_SDKName, "wx");
    std::vector<OnLoginInfo> got;
    SDKManager::LoginCallBack.Add(this, [&](const OnLoginInfo& i) { got.push_back(i); });
    SDKManager::LoginByPlatform(LoginPlatform::Tourist, "");
    // Two Tourist services are configured, yet one call gives one result.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].loginPlatform, LoginPlatform::Tourist);
    // The WeiXin service is not offered on Linux.
    testsupport::LogCapture log;
    SDKManager::LoginByPlatform(LoginPlatform::WeiXin, "");
    EXPECT_EQ(log.Errors().back(),
              std::string("SDKManager Login dont find class by platform:") +
                  engine::RuntimePlatformName(engine::Application::platform) + " loginPlatform:WeiXin");
    // One entry for each offered service, so Tourist appears twice.
    EXPECT_EQ(SDKManager::GetSupportLoginPlatform(),
              (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::Tourist}));
}

TEST_F(SDKFacade, SupportedLoginPlatformsAddTheBridgesNewOnesInItsOrder) {
    PhoneWithNativeSdk();
    engine::FakeNativeSdk::ScriptSupportLoginPlatform("Tourist|WeiXin");
    SetScheme({{"UseNewSDKManager", true}, {"LoginScheme", {Entry("TouristLoginSDKClass")}}});
    SDKManager::Init();
    // The local Tourist comes first; the bridge repeats it, which adds nothing, and its WeiXin is
    // appended.
    EXPECT_EQ(SDKManager::GetSupportLoginPlatform(),
              (std::vector<LoginPlatform>{LoginPlatform::Tourist, LoginPlatform::WeiXin}));
}

TEST_F(SDKFacade, PropertiesPreferTheNativeAnswerOverLocalOverrideOverDefault) {
    // Works before Init too: with neither an override nor a native side, the caller's default
    // comes back.
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "false");
    SDKManager::SetPropertiesFromLocal("CloseGuide", "true");
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "true");
    PhoneWithNativeSdk();
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    // The local override is the default passed to the native side.
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "true");
    // Once the native side has an answer of its own, it wins over the override "true" set above.
    engine::FakeNativeSdk::ScriptProperty("Channel", "CloseGuide", "false");
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "x"), "false");
    engine::FakeNativeSdk::ScriptFailure("GetProperties");
    testsupport::LogCapture log;
    // The native call fails and this key has no override, so the passed default is returned and
    // the failure logged.
    EXPECT_EQ(SDKManager::GetProperties("ChannelName", "GameCenter"), "GameCenter");
    EXPECT_TRUE(log.Contains("GetProperties Error:"));
}

TEST_F(SDKFacade, PayPlatformsAreReadOnceAndCached) {
    PhoneWithNativeSdk();
    SetScheme({{"UseNewSDKManager", true}, {"PayScheme", {Entry("vivoPayClass")}}});
    engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "VIVO|WX@w");
    SDKManager::Init();
    // The first call fills the cache. The second must not ask the native side again, which the
    // count below proves.
    SDKManager::GetAllPayPlatformInfos();
    auto infos = SDKManager::GetAllPayPlatformInfos();
    int reads = 0;
    // Adds one for each native read of the StoreName key; the size is tested first because other
    // requests may have fewer arguments.
    for (const auto& r : engine::FakeNativeSdk::requests())
        reads += r.method == "GetProperties" && r.args.size() > 1 && r.args[1] == "StoreName";
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1]->payPlatformTag, "w");
    EXPECT_TRUE(SDKManager::IncludeThePayPlatform(StoreName::VIVO));
    EXPECT_FALSE(SDKManager::IncludeThePayPlatform(StoreName::UC));
}

TEST_F(SDKFacade, RemovingAnUnknownListenerLogsOncePerMap) {
    PhoneWithNativeSdk();
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    testsupport::LogCapture log;
    SDKManager::RemoveOtherCallBackListener("GetAPKSize", OtherCallBack::Bind(this, [](const OnOtherInfo&) {}));
    // With the bridge on, the listener is looked up in two maps and is missing from both, giving
    // one error each.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0], "RemoveOtherCallBackListener 不存在的 function Name ->GetAPKSize<-");
}

TEST_F(SDKFacade, RealNameCallsGoToServiceZeroIgnoringTheName) {
    SetScheme({{"RealNameScheme", {Entry("NullRealNameInterface")}}});
    SDKManager::Init();
    std::vector<std::pair<bool, int>> limits;
    SDKManager::s_payLimitCallBack.Add(this, [&](bool l, int a) { limits.emplace_back(l, a); });
    // No configured service has this name, yet service 0 answers at once, with no frame needed:
    // not limited, and the amount handed back.
    SDKManager::CheckPayLimit(600, "SomethingElse", "");
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0], std::make_pair(false, 600));
}

TEST_F(SDKFacade, AnalyticsReachEveryLocalServiceAndTheReportServiceSendsItsMessage) {
    SetScheme({{"LogScheme", {Entry("ClientReportClass"), Entry("NullLogSDKClass")}}});
    SDKManager::Init();
    // Finds a configured service by its C++ type instead of by index or name.
    EXPECT_TRUE(SDKManager::GetLogService<ClientReportClass>());
    testsupport::LogCapture log;
    SDKManager::Log("level_up", {{"level", "3"}});
    EXPECT_TRUE(log.Contains("SendMessage : MT:ClientReport2Server"));
    ClientReport2Server msg;
    msg.eventName = "e";
    msg.datas.push_back({"k", "v"});
    // The receiving end gets eventName before datas, and each entry as a key and value pair.
    EXPECT_EQ(JsonUtils::ToJson(msg), R"({"eventName":"e","datas":[{"key":"k","value":"v"}]})");
}
