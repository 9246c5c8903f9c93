/*
 * Checks how SDKManager turns a configured scheme into its service lists, what lookups return or
 * throw, and what is logged on the way. Most tests take one path: put a scheme in place, call
 * SDKManager::Init, then read the static lists or ask for a service. Init does its work once, so
 * the scheme has to be set before the first call in a test. The remaining tests cover the parsing
 * of pay platform texts and the probe that sets SDKManagerNew::isRePackage.
 */
#include "SdkFixture.h"

#include "app/JsonUtils.h"
#include "sdk/NullSDKInterfaces.h"
#include "sdk/providers/ChannelPayClasses.h"
#include "sdk/providers/PublicPayClass.h"

using nlohmann::ordered_json;

class SDKRegistry : public SdkFixture {};

TEST_F(SDKRegistry, BadAndUnknownEntriesAreSkippedWithAnErrorAndStartUpGoesOn) {
    // Of the three login entries only AccountLoginSDKClass is usable: NoSuchClass names no known
    // class, and WXPayClass is a pay class in the login list. Both are dropped with an error,
    // which gives one login service and the error count of 2 below.
    SetScheme({{"SchemeName", "t"},
               {"LoginScheme", {Entry("AccountLoginSDKClass"), Entry("NoSuchClass"), Entry("WXPayClass")}},
               {"PayScheme", {Entry("DefaultIAPImplement")}},
               {"ADScheme", {Entry("NullADSDKClass", {{"m_SDKName", "ignored"}})}}});
    testsupport::LogCapture log;
    SDKManager::Init();
    ASSERT_EQ(SDKManager::s_loginServiceList.size(), 1u);
    ASSERT_EQ(SDKManager::s_payServiceList.size(), 1u);
    ASSERT_EQ(SDKManager::s_ADServiceList.size(), 1u);
    EXPECT_EQ(SDKManager::s_payServiceList[0]->m_SDKName, "None");
    // Advert services are named by their class, whatever the content says.
    EXPECT_EQ(SDKManager::s_ADServiceList[0]->m_SDKName, "NullADSDKClass");
    int initErrors = 0;
    // With position 0, rfind can match only at the start of the text, so this counts errors by
    // prefix; each comparison adds 0 or 1.
    for (const auto& e : log.Errors()) initErrors += e.rfind("SDKManager Init Exception: ", 0) == 0;
    EXPECT_EQ(initErrors, 2);
    EXPECT_TRUE(log.Contains("SDKManager Init"));
    // Start-up went on: the automatic pay report is subscribed.
    EXPECT_FALSE(SDKManager::s_payCallBack.IsEmpty());
    // Emptied first, so that the check after the second Init sees only what that call logs.
    log.Clear();
    SDKManager::Init();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SDKRegistry, UnreadableSchemeEndsStartUpWithTheErrorAndASecondInitDoesNothing) {
    // The outer JSON is well formed; only the text inside m_content is cut off before its closing
    // bracket, so the failure comes from parsing the inner scheme.
    m_resources["SDKConfig_Android"] = R"({"SDKInfo":{"m_type":0,"m_content":"[1,2","m_enumType":""}})";
    testsupport::LogCapture log;
    SDKManager::Init();
    EXPECT_TRUE(log.Contains("LoadGameSchemeConfig error "));
    EXPECT_TRUE(log.Contains("SDKManager Init Exception: "));
    // The flag is set even though start-up failed, which is why the second Init neither tries
    // again nor logs.
    EXPECT_TRUE(SDKManager::isInit);
    log.Clear();
    SDKManager::Init();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SDKRegistry, BridgeOnWithEmptyListsHoldsOnlyPublicPayClassAndSendsOneInit) {
    PhoneWithNativeSdk();
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    // Both managers are started, yet the native side must have received a single Init request in
    // total, as counted below.
    SDKManagerNew::Init();
    ASSERT_EQ(SDKManager::s_payServiceList.size(), 1u);
    EXPECT_EQ(SDKManager::s_payServiceList[0]->m_SDKName, "PublicPayClass");
    EXPECT_TRUE(SDKManagerNew::isRePackage);
    auto inits = engine::FakeNativeSdk::RequestsOf("Init", "");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].text, R"({"ModuleName":"Init","ListenerName":"CallBackObject"})");
}

TEST_F(SDKRegistry, ContentSetsPublicFieldsAndTheMerchantSecretIsNeverWritten) {
    SetScheme({{"PayScheme", {Entry("WXPayClass", {{"appid", "wx123"}, {"mchID", "m9"}, {"appSecret", "s3cr3t"}})}}});
    // Capturing starts before Init, so the last check also covers whatever start-up logs about the
    // entry's content.
    testsupport::LogCapture log;
    SDKManager::Init();
    // The lookup goes by the service's name, "WX", not by its class name, and the result has to be
    // cast down to reach the fields of WXPayClass.
    auto wx = std::dynamic_pointer_cast<WXPayClass>(SDKManager::GetPayService("WX"));
    ASSERT_TRUE(wx);
    EXPECT_EQ(wx->appid, "wx123");
    EXPECT_EQ(wx->appSecret, "s3cr3t");
    const std::string written = JsonUtils::ToJson(std::static_pointer_cast<PayInterface>(wx));
    // Neither the value nor the key may appear, so an emptied or masked appSecret field would fail
    // as well.
    EXPECT_EQ(written.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(written.find("appSecret"), std::string::npos);
    EXPECT_FALSE(log.Contains("s3cr3t"));
}

TEST_F(SDKRegistry, LookupFailuresCarryTheirMessages) {
    SetScheme({{"PayScheme", {Entry("WXPayClass"), Entry("WXPayClass")}}});
    SDKManager::Init();
    // Two services of one store: the first is found.
    EXPECT_EQ(SDKManager::GetPayService("WX"), SDKManager::s_payServiceList[0]);
    try {
        // With two services the valid indexes are 0 and 1, so 2 is the first one out of range; the
        // message carries both index and count.
        SDKManager::GetPayService(2);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "GetPayService error index->2 count->2");
    }
    try {
        SDKManager::GetLoginService("x");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "GetSDKService LoginInterface Exception dont find ->x<-");
    }
    EXPECT_THROW(SDKManager::GetRealNameService(-1), std::out_of_range);
}

TEST_F(SDKRegistry, ExtraInitHandsTheProductListAndAnEmptyTagKeepsIt) {
    SetScheme({{"PayScheme", {Entry("DefaultIAPImplement")}}, {"RealNameScheme", {Entry("NullRealNameInterface")}}});
    SDKManager::Init();
    const std::string products =
        R"([{"goodsID":"gem6","localizedPrice":6,"isoCurrencyCode":"CNY","goodsType":"ONCE_ONLY"}])";
    // With no service name given, the text goes to the pay service of the scheme, which reads its
    // product list from it.
    SDKManager::ExtraInit(SDKType::Pay, std::nullopt, products);
    auto pay = SDKManager::GetPayService(0);
    ASSERT_EQ(pay->GetAllGoodsInfo().size(), 1u);
    SDKManager::ExtraInit(SDKType::Pay, std::nullopt, "");
    ASSERT_EQ(pay->GetAllGoodsInfo().size(), 1u);
    EXPECT_EQ(pay->GetGoodType("gem6"), GoodsType::ONCE_ONLY);
    EXPECT_EQ(pay->GetGoodsInfo("nope"), nullptr);
    // Started only now, so that the single error expected below comes from GetGoodType and not
    // from the GetGoodsInfo lookup before it. An unknown product falls back to NORMAL with an
    // error, whereas GetGoodsInfo answers null.
    testsupport::LogCapture log;
    EXPECT_EQ(pay->GetGoodType("nope"), GoodsType::NORMAL);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], " pay productDefinitions goodID is not foundid: nope count: 1");
    // A named real-name service is reached by name.
    SDKManager::ExtraInit(SDKType::RealName, std::string("NullRealNameInterface"), "x");
    EXPECT_THROW(SDKManager::ExtraInit(SDKType::RealName, std::string("Other"), "x"), std::runtime_error);
}

TEST_F(SDKRegistry, PayPlatformTextsSplitAtBarAndAt) {
    // Bars separate platforms, and within one the first @ ends the name. "VIVO@tagA@extra" gives
    // name VIVO and tag tagA; "extra" does not become part of the tag.
    auto all = PayPlatformInfo::GetAllPayPlatform("WX|VIVO@tagA@extra|IAppPay");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->SDKName, "WX");
    EXPECT_EQ(all[0]->payPlatformTag, "");
    EXPECT_EQ(all[1]->SDKName, "VIVO");
    EXPECT_EQ(all[1]->payPlatformTag, "tagA");
    testsupport::LogCapture log;
    EXPECT_TRUE(PayPlatformInfo::GetAllPayPlatform("").empty());
    EXPECT_TRUE(log.Contains("GetAllPayPlatform valueFromSDKInterface is null"));
}

TEST_F(SDKRegistry, ThePackageProbeOnAPhoneSaysWhyItFoundNoChannelClass) {
    struct Case {
        const char* name;
        bool installed;
        bool repackaged;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"class present", true, true, {"isRePackage:True"}},
        {"class missing", false, false,
         {"TestIsRePackageClassNotFoundException: sdkInterface.SdkInterface", "isRePackage:False"}},
    };
    for (const auto& c : cases) {
        engine::Application::platform = engine::RuntimePlatform::Android;
        if (c.installed)
            engine::FakeNativeSdk::Install();
        else
            engine::FakeNativeSdk::Uninstall();
        // Set to the opposite of the expected answer, so that a probe which leaves the flag alone
        // fails.
        SDKManagerNew::isRePackage = !c.repackaged;
        testsupport::LogCapture log;
        SDKManagerNew::TestIsRePackage();
        EXPECT_EQ(SDKManagerNew::isRePackage, c.repackaged) << c.name;
        EXPECT_EQ(log.Of(engine::LogType::Log), c.lines) << c.name;
        // The line before compares only messages of type Log; equal totals show that no warning or
        // error was logged besides them.
        EXPECT_EQ(log.lines().size(), c.lines.size()) << c.name;
    }
    engine::FakeNativeSdk::Uninstall();
}
