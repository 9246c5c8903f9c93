/*
 * Checks where the store controller meets the SDK layer: the amount it hands to the spending
 * check, its choice among several pay platforms, and the payment watchdog that listens for its
 * results. The controller is called directly, without a native payment, and its outcomes are read
 * from m_results, the list kept by the fixture.
 */
#include "ControllerFixture.h"

#include "sdk/providers/PayWatchdog.h"
#include "sdk/providers/PublicPayClass.h"

// The store controller with the SDK layer's real-name check and pay watchdog;
// the controllers on their own are tested in tests/netfw.
class Controllers : public ControllerFixture {};

TEST_F(Controllers, SpendingCheckAsksWholeCentsAndSeveralPlatformsFallBackToTheFirst) {
    peers::FwControllerServer server;
    Launch(server);
    LoginAsTourist(server);
    std::vector<int> asked;
    GlobalEvent::AddTypeEvent<CheckPayLimitEvent>(EventHandleT<CheckPayLimitEvent>::Bind(
        this, [&](const CheckPayLimitEvent& e, const ObjectArray&) { asked.push_back(e.payAmount); }));
    auto six = std::make_shared<LocalizedGoodsInfo>("a", GoodsType::NORMAL, 6.0f, "CNY", "A");
    // The amount is cut to whole cents, not rounded: 0.999 is 99.9 cents and is asked as 99, while
    // 6.0 gives 600.
    auto odd = std::make_shared<LocalizedGoodsInfo>("b", GoodsType::NORMAL, 0.999f, "CNY", "B");
    StorePayController::OnOnSelectPayPlatform(six, std::make_shared<PayPlatformInfo>("WX"));
    StorePayController::OnOnSelectPayPlatform(odd, std::make_shared<PayPlatformInfo>("WX"));
    EXPECT_EQ(asked, (std::vector<int>{600, 99}));

    // The bar separates platforms and the text after @ is a tag, so this yields WX and a tagged
    // AliPay, with WX first.
    SDKManager::allPayPlatformInfos = PayPlatformInfo::GetAllPayPlatform("WX|AliPay@t");
    testsupport::LogCapture log;
    std::vector<std::string> chosen;
    StorePayController::OnSelectPayPlatformCallBack.Add(
        this, [&](std::shared_ptr<LocalizedGoodsInfo>, std::shared_ptr<PayPlatformInfo> p) { chosen.push_back(p->SDKName); });
    StorePayController::SelectPayPlatform(six);
    EXPECT_TRUE(log.Contains("为了不卡住流程， 暂时默认调用第一个支付方式"));
    EXPECT_EQ(chosen, std::vector<std::string>{"WX"});
    // With no listener left to take the chosen platform, the purchase has to end in a result, code
    // -11. A null platform ends in -10.
    StorePayController::OnSelectPayPlatformCallBack.Clear();
    StorePayController::SelectPayPlatform(six);
    ASSERT_FALSE(m_results.empty());
    EXPECT_EQ(m_results.back().code, -11);
    StorePayController::OnOnSelectPayPlatform(six, nullptr);
    EXPECT_EQ(m_results.back().code, -10);
}

TEST_F(Controllers, TheWatchdogEndsOnTheGamesOutcomeForItsGoods) {
    peers::FwControllerServer server;
    Launch(server);
    auto pay = std::dynamic_pointer_cast<PublicPayClass>(SDKManager::GetPayService("PublicPayClass"));
    ASSERT_TRUE(pay);
    PayWatchdog dog;
    PayInfo info("gem6", "Gems", "", GoodsType::NORMAL, "o1", 6.0f, "CNY", "u", "WX");
    dog.Start(info, StoreName::WX);
    // Results are matched by goods id: one for other goods leaves the watchdog running, and the
    // one for gem6 stops it, even though it is a failure.
    StorePayController::OnVerificationResultCallBack(PayResult(-21, "other", "x"));
    EXPECT_TRUE(dog.running());
    StorePayController::OnVerificationResultCallBack(PayResult(-21, "gem6", "x"));
    EXPECT_FALSE(dog.running());
    EXPECT_TRUE(dog.payResponse());
}
