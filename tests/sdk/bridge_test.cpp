/*
 * Drives the native SDK bridge in both directions against a fake native side. Calls made through
 * SDKManagerNew or SDKManager are read back from the fake as recorded JSON texts, while callback
 * texts pushed in through the fake are observed at the events of SDKManager. Requests are recorded
 * at once, but callbacks are delivered by the frame loop, so a test sends, runs a frame and only
 * then checks what its listeners got. StartBridge has to come before listeners and sends, as it
 * brings up the receiver those callbacks need.
 */
#include "SdkFixture.h"

#include "engine/Object.h"
#include "sdk/SDKCallBackListener.h"

using nlohmann::ordered_json;

class SDKBridge : public SdkFixture {
protected:
    // The order matters: the platform, the fake and the scheme must be in place before Init, which
    // decides from them whether the native layer is used. Clearing last drops the requests Init
    // itself made, so a test sees only its own.
    void StartBridge() {
        PhoneWithNativeSdk();
        SetScheme({{"UseNewSDKManager", true}});
        SDKManager::Init();
        engine::FakeNativeSdk::ClearRequests();
    }
    // Needs at least one recorded request, since back() on an empty list is undefined.
    static std::string LastText() { return engine::FakeNativeSdk::requests().back().text; }
    // Takes well-formed JSON only, and ordered_json keeps the members in the order written. Tests
    // of broken text call SendCallback directly.
    static void Send(const ordered_json& cb) { engine::FakeNativeSdk::SendCallback(cb.dump()); }
};

// Compares whole texts, so a renamed, moved, added or dropped member fails here even when the JSON
// would mean the same.
TEST_F(SDKBridge, RequestTextsHaveTheirMembersInOrderAndAreStrictJson) {
    StartBridge();
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    // The store name is the last argument and is empty here, so the expected text has no SDKName
    // member. The price 6.0f has to come out as "6", without decimals, just as 0.999f further down
    // comes out as "0.999".
    PayInfo noStore("gem6", "", "t", GoodsType::ONCE_ONLY, "o1", 6.0f, "CNY", "u1", "");
    noStore.prepay_id = "pp";
    PayInfo withStore = noStore;
    withStore.storeName = "WX";
    withStore.goodsName = "宝石";
    const std::vector<Case> cases = {
        {[&] { SDKManagerNew::Pay(noStore); },
         R"({"ModuleName":"Pay","FunctionName":"OnPay","GoodsID":"gem6","GoodsType":"ONCE_ONLY","OrderID":"o1",)"
         R"("Price":"6","GoodsName":"","Currency":"CNY","UserID":"u1","Tag":"t","PrepayID ":"pp"})"},
        {[&] { SDKManagerNew::Pay(withStore); },
         R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"OnPay","GoodsID":"gem6","GoodsType":"ONCE_ONLY",)"
         R"("OrderID":"o1","Price":"6","GoodsName":"\u5b9d\u77f3","Currency":"CNY","UserID":"u1","Tag":"t",)"
         R"("PrepayID ":"pp"})"},
        {[] { SDKManagerNew::CheckPayLimit(600, "RN", "t"); },
         R"({"SDKName":"RN","ModuleName":"RealName","FunctionName":"CheckPayLimit","Tag":"t","PayAmount":"600"})"},
        {[] { SDKManagerNew::RealNameOnLogin("u1", "", "t"); },
         R"({"ModuleName":"RealName","FunctionName":"OnLogin","UserID":"u1","Tag":"t"})"},
        {[] { SDKManagerNew::LogPayAmount(99, "RN", ""); },
         R"({"ModuleName":"RealName","FunctionName":"LogPayAmount","PayAmount":"99","SDKName":"RN","Tag":""})"},
        {[] { SDKManagerNew::Login(); }, R"({"ModuleName":"Login","Device":"com.museum.game"})"},
        {[] { SDKManagerNew::LoadAD("", ADType::Reward, "x"); },
         R"({"ModuleName":"AD","FunctionName":"LoadAD","ADType":"Reward","Tag":"x"})"},
        {[] { SDKManagerNew::ClearPurchaseBySDK("WX", "gem6", "r1"); },
         R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"ClearPurchase","GoodsID":"gem6","Receipt":"r1"})"},
        {[] { SDKManagerNew::LogPay("o1", "gem6", 1, 0.999f, "CNY", "WX"); },
         R"({"ModuleName":"Log","FunctionName":"LogPay","OrderID":"o1","GoodsID":"gem6","Price":"0.999",)"
         R"("Currency":"CNY","Payment":"WX","Count":"1"})"},
        {[] { SDKManagerNew::Log("ev", {}); },
         R"({"ModuleName":"Log","FunctionName":"LogEvent","EventID":"ev","EventLabel":""})"},
        {[] { SDKManagerNew::Log("ev", {{"z", "1"}, {"a", "2"}}); },
         R"({"ModuleName":"Log","FunctionName":"LogEvent","EventID":"ev","EventLabel":"",)"
         R"("EventMap":"{\"z\":\"1\",\"a\":\"2\"}"})"},
        {[] { SDKManagerNew::DownloadApk(""); }, R"({"ModuleName":"Other","FunctionName":"DownloadAPK"})"},
        {[] { SDKManagerNew::QuitApplication(); }, R"({"ModuleName":"LifeCycle","FunctionName":"OnApplicationQuit"})"},
    };
    for (const auto& c : cases) {
        c.call();
        ASSERT_FALSE(engine::FakeNativeSdk::requests().empty());
        // Requests pile up over the loop, so the newest one belongs to the case just called.
        const auto& r = engine::FakeNativeSdk::requests().back();
        EXPECT_EQ(r.text, c.text);
        // The fake parses each text by itself; its error is printed on failure to show where the
        // JSON breaks.
        EXPECT_TRUE(r.valid) << r.parseError;
    }
}

// UseNewSDKManager alone is not enough: off a phone the calls must stay local, and a property read
// returns the default it was given.
TEST_F(SDKBridge, AnalyticsAreNotSentWithoutTheNativeLayer) {
    engine::FakeNativeSdk::Install();  // installed, but not on a phone: no native layer
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    EXPECT_FALSE(SDKManagerNew::isRePackage);
    engine::FakeNativeSdk::ClearRequests();
    SDKManager::LogPay("o1", "gem6", 1, 6, "CNY", "WX");
    EXPECT_TRUE(engine::FakeNativeSdk::requests().empty());
    EXPECT_EQ(SDKManager::GetProperties("CloseGuide", "false"), "false");
}

TEST_F(SDKBridge, TypedAnswersFallBackOnBadTexts) {
    StartBridge();
    EXPECT_EQ(SDKManagerNew::GetRealNameType("", ""), RealNameStatus::NotNeed);  // empty answer
    engine::FakeNativeSdk::ScriptString("GetRealNameType", "NotRealName");
    EXPECT_EQ(SDKManagerNew::GetRealNameType("", ""), RealNameStatus::NotRealName);
    // Splits at the bars into three names. The unknown one costs one logged error and is skipped,
    // and the other two keep their order.
    engine::FakeNativeSdk::ScriptSupportLoginPlatform("WeiXin|Nope|QQ");
    testsupport::LogCapture log;
    EXPECT_EQ(SDKManagerNew::GetSupportLoginPlatform(),
              (std::vector<LoginPlatform>{LoginPlatform::WeiXin, LoginPlatform::QQ}));
    // Counted before the next failure is scripted, because that one writes to the log as well.
    EXPECT_EQ(log.Errors().size(), 1u);
    // A failing native call must not throw to the caller: it is logged and the answer becomes -1.
    engine::FakeNativeSdk::ScriptFailure("EngineRequestFunctionInt");
    EXPECT_EQ(SDKManagerNew::GetTodayOnlineTime("", ""), -1);
    EXPECT_TRUE(log.Contains("SDKManagerNew Call Error "));
}

TEST_F(SDKBridge, TheReceiverSurvivesASceneLoad) {
    StartBridge();
    std::vector<OnLoginInfo> got;
    SDKManager::LoginCallBack.Add(this, [&](const OnLoginInfo& i) { got.push_back(i); });
    Send({{"ModuleName", "Login"}, {"IsSuccess", "TRUE"}, {"AccountId", "a1"}});
    // The callback is still waiting for its frame when the scene changes. The new scene has no
    // objects of its own, so only a receiver carried over from the old one can deliver it.
    engine::SceneManager::LoadScene({{"name", "Other"}, {"objects", nlohmann::json::array()}});
    Frames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].accountId, "a1");
    // The callback named no platform, and AccountLogin is what a login without one is given.
    EXPECT_EQ(got[0].loginPlatform, LoginPlatform::AccountLogin);
    EXPECT_NE(SDKManagerNew::CallBackListener(), nullptr);
}

TEST_F(SDKBridge, LoginResultsCarryTheSdkErrorOnlyOnFailure) {
    StartBridge();
    std::vector<OnLoginInfo> got;
    SDKManager::LoginCallBack.Add(this, [&](const OnLoginInfo& i) { got.push_back(i); });
    Send({{"ModuleName", "Login"}, {"IsSuccess", "false"}, {"AccountId", ""}, {"Error", "cancelled"}});
    // Carries an Error although it succeeded; that text must be dropped. Both callbacks wait for
    // the same frame and arrive in the order sent.
    Send({{"ModuleName", "Login"}, {"IsSuccess", "true"}, {"AccountId", "a2"}, {"Error", "x"},
          {"loginPlatform", "WeiXin"}, {"NickName", "Ada"}});
    Frame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].error, LoginErrorEnum::SDKError);
    EXPECT_EQ(got[0].sdkError, "cancelled");
    EXPECT_EQ(got[1].error, LoginErrorEnum::None);
    EXPECT_EQ(got[1].sdkError, "");
    EXPECT_EQ(got[1].loginPlatform, LoginPlatform::WeiXin);
    EXPECT_EQ(got[1].nickName, "Ada");
}

namespace {
// Builds a successful purchase in which only the order and the receipt vary. Each value is a
// string, the price too, because the callback reader expects text.
ordered_json PayCallback(const std::string& order, const std::string& receipt) {
    return {{"ModuleName", "Pay"}, {"IsSuccess", "true"}, {"Payment", "WX"},     {"GoodsID", "gem6"},
            {"OrderID", order},    {"Currency", "CNY"},   {"GoodsName", "Gems"}, {"Receipt", receipt},
            {"Price", "6"},        {"GoodsType", "NORMAL"}};
}
}  // namespace

// Three sends give two results: the repeated o1 counts once, and o2 arrives despite its price.
TEST_F(SDKBridge, PurchaseResultsAreDeliveredOncePerOrderEvenWithABadMember) {
    StartBridge();
    std::vector<OnPayInfo> got;
    SDKManager::s_payCallBack.Add(this, [&](const OnPayInfo& i) { got.push_back(i); });
    Send(PayCallback("o1", "r1"));
    Send(PayCallback("o1", "r1"));  // the native side repeats itself
    auto bad = PayCallback("o2", "r2");
    bad["Price"] = "six";
    Send(bad);
    // Capturing can start after the sends because the texts are not read until the frame runs.
    testsupport::LogCapture log;
    Frame();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].orderID, "o1");
    EXPECT_EQ(got[0].storeName, StoreName::WX);
    EXPECT_FLOAT_EQ(got[0].price, 6.0f);
    // The paid purchase with an unreadable price still reaches verification.
    EXPECT_EQ(got[1].receipt, "r2");
    EXPECT_TRUE(log.Contains("Price"));
    // Looks for the receipt as it stands in the raw text, with its closing quote. The log may name
    // the bad member but must not repeat the callback, receipt included.
    EXPECT_FALSE(log.Contains("r2\""));
}

// Each listener adds a labelled entry to one list, so a single comparison checks which events
// fired, with what values and in what order.
TEST_F(SDKBridge, CallbacksAreDispatchedByModuleAndFunction) {
    StartBridge();
    std::vector<std::string> seen;
    SDKManager::s_goodsInfoCallBack.Add(this, [&](const GoodsInfoFromSDK& g) { seen.push_back("goods " + g.localizedPriceString); });
    SDKManager::s_adCallBack.Add(this, [&](const OnADInfo& a) { seen.push_back("ad " + std::to_string(int(a.result))); });
    SDKManager::s_realNameCallBack.Add(this, [&](const RealNameData& d) { seen.push_back("rn " + std::to_string(d.isAdult)); });
    // The flag and the amount are joined without a gap: true and 600 give "1" and "600", hence
    // "limit 1600".
    SDKManager::s_payLimitCallBack.Add(this, [&](bool l, int a) { seen.push_back("limit " + std::to_string(l) + std::to_string(a)); });
    SDKManager::s_RealNameLogoutCallBack.Add(this, [&] { seen.push_back("logout"); });
    // Listeners for the Other module are registered by function name, so the later Unheard
    // callback reaches none.
    SDKManager::AddOtherCallBackListener("GetAPKSize", OtherCallBack::Bind(this, [&](const OnOtherInfo& o) {
        seen.push_back("other " + o.data.at("Size"));
    }));
    testsupport::LogCapture log;
    Send({{"ModuleName", "Pay"}, {"FunctionName", "GetGoodsInfo"}, {"GoodsID", "g"}, {"localizedPriceString", "¥6"}});
    Send({{"ModuleName", "AD"}, {"FunctionName", "OnAD"}, {"ADType", "Reward"}, {"ADResult", "Show_Finished"}, {"Tag", ""}});
    // An unknown ad type drops the whole callback, which is why the expected list has a single ad
    // entry.
    Send({{"ModuleName", "AD"}, {"FunctionName", "OnAD"}, {"ADType", "Nope"}, {"ADResult", "Show_Finished"}, {"Tag", ""}});
    Send({{"ModuleName", "RealName"}, {"FunctionName", "RealNameCallBack"}, {"IsAdult", "false"}, {"RealNameStatus", "IsRealName"}});
    Send({{"ModuleName", "RealName"}, {"FunctionName", "PayLimitCallBack"}, {"IsPayLimit", "true"}, {"PayAmount", "600"}});
    Send({{"ModuleName", "RealName"}, {"FunctionName", "RealNameLogout"}});
    Send({{"ModuleName", "Other"}, {"FunctionName", "GetAPKSize"}, {"Size", "10"}});
    Send({{"ModuleName", "Other"}, {"FunctionName", "Unheard"}});
    // Neither this module nor the unknown one adds an entry, and neither stops the callbacks
    // queued behind it.
    Send({{"ModuleName", "Log"}, {"FunctionName", "x"}});
    Send({{"ModuleName", "Unknown"}});
    // In the Debug module, OnError writes its content to the log; another function name leaves no
    // trace of it.
    Send({{"ModuleName", "Debug"}, {"FunctionName", "OnError"}, {"Content", "boom"}});
    Send({{"ModuleName", "Debug"}, {"FunctionName", "Other"}, {"Content", "quiet"}});
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"goods ¥6", "ad 6", "rn 0", "limit 1600", "logout", "other 10"}));
    EXPECT_TRUE(log.Contains("SDKManagerNew OnError : boom"));
    EXPECT_FALSE(log.Contains("quiet"));
}

TEST_F(SDKBridge, MalformedCallbackTextIsLoggedAndTheNextOneStillArrives) {
    StartBridge();
    int logins = 0;
    SDKManager::LoginCallBack.Add(this, [&](const OnLoginInfo&) { ++logins; });
    testsupport::LogCapture log;
    // Valid JSON, but IsSuccess is a boolean where the reader requires a string. The next text is
    // not JSON at all.
    engine::FakeNativeSdk::SendCallback(R"({"ModuleName":"Login","IsSuccess":true})");
    engine::FakeNativeSdk::SendCallback("not json");
    Send({{"ModuleName", "Login"}, {"IsSuccess", "true"}, {"AccountId", "a"}});
    Frame();
    EXPECT_EQ(logins, 1);
    // The engine's message delivery logs each failed callback.
    EXPECT_EQ(log.Of(engine::LogType::Exception).size() + log.Errors().size(), 2u);
}

TEST_F(SDKBridge, DisposeSendsItsRequestAndRemovesTheReceiver) {
    StartBridge();
    SDKManagerNew::Dispose();
    EXPECT_EQ(LastText(), R"({"ModuleName":"Dispose"})");
    // The request is out as soon as Dispose returns, but the receiver is checked only after a
    // frame.
    Frame();
    EXPECT_EQ(SDKManagerNew::CallBackListener(), nullptr);
    EXPECT_FALSE(SDKManagerNew::isInit);
    // A callback sent now finds no receiver and is dropped with a warning.
    testsupport::LogCapture log;
    Send({{"ModuleName", "Login"}, {"IsSuccess", "true"}, {"AccountId", "a"}});
    Frame();
    EXPECT_TRUE(log.Contains("CallBackObject not found"));
}

TEST_F(SDKBridge, QuitApplicationLeavesEndingToTheNativeSideOnAPhone) {
    StartBridge();
    SDKManager::QuitApplication();
    EXPECT_EQ(LastText(), R"({"ModuleName":"LifeCycle","FunctionName":"OnApplicationQuit"})");
    EXPECT_FALSE(engine::Application::QuitRequested());
    // Only the platform changes, without another Init, so the choice is made anew at each call:
    // off the phone the application ends itself.
    engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
    SDKManager::QuitApplication();
    EXPECT_TRUE(engine::Application::QuitRequested());
}
