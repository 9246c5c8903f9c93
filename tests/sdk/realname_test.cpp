/*
 * Checks the real-name rules: when they apply, how a spending check is answered, how often a minor
 * is polled and which restriction a server answer leads to. Answers to spending checks are
 * gathered as events, while poll requests are counted from log lines. RulesOn scripts the native
 * side, starts SDKManager and then logs a user in, an order the tests rely on.
 */
#include "SdkFixture.h"

using nlohmann::ordered_json;

class RealName : public SdkFixture {
protected:
    std::vector<CheckPayLimitResultEvent> m_answers;
    void SetUp() override {
        SdkFixture::SetUp();
        RealNameManager::GetInstance();  // as the installer does
        GlobalEvent::AddTypeEvent<CheckPayLimitResultEvent>(EventHandleT<CheckPayLimitResultEvent>::Bind(
            this, [this](const CheckPayLimitResultEvent& e, const ObjectArray&) { m_answers.push_back(e); }));
    }
    static RealNameManager& M() { return RealNameManager::GetInstance(); }
    // Rules on, with the native SDK answering status and adulthood.
    void RulesOn(const std::string& status, bool adult) {
        PhoneWithNativeSdk();
        engine::FakeNativeSdk::ScriptProperty("Channel", "OpenRealName", "true");
        engine::FakeNativeSdk::ScriptString("GetRealNameType", status);
        engine::FakeNativeSdk::ScriptBool("IsAdult", adult);
        SetScheme({{"UseNewSDKManager", true}});
        SDKManager::Init();
        M().OnLoginEvent(0, false, "u1");
    }
    // Counts over the whole life of the capture, so tests compare totals. A line must match in
    // full to count.
    static int Polls(const testsupport::LogCapture& log) {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text == "SendMessage : MT:RequestRealNameState2Server";
        return n;
    }
};

TEST_F(RealName, SpendingChecksAreAnsweredWithoutAnyConfiguration) {
    // Nothing has been initialised here. A caller waiting for the event must still get one, with
    // its amount echoed and no limit.
    M().CheckPayLimit(600);
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].payAmount, 600);
    EXPECT_EQ(m_answers[0].payLimitType, PayLimitType::None);
}

TEST_F(RealName, OnlyTheExactTextTrueSwitchesTheRulesOn) {
    PhoneWithNativeSdk();
    engine::FakeNativeSdk::ScriptProperty("Channel", "OpenRealName", "True");
    SetScheme({{"UseNewSDKManager", true}});
    SDKManager::Init();
    EXPECT_FALSE(M().IsOpenRealName());
    EXPECT_EQ(M().GetRealNameStatus(), RealNameStatus::NotNeed);
}

TEST_F(RealName, AnUnverifiedPlayerIsSentToVerificationAndRefused) {
    RulesOn("NotRealName", false);
    // Drops what the login itself sent, so the one attestation request counted below belongs to
    // the spending check.
    engine::FakeNativeSdk::ClearRequests();
    M().CheckPayLimit(600);
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].payLimitType, PayLimitType::NoRealName);
    EXPECT_EQ(engine::FakeNativeSdk::RequestsOf("RealName", "StartRealNameAttestation").size(), 1u);
}

TEST_F(RealName, AMinorsCheckIsAnsweredByTheServiceLater) {
    RulesOn("IsRealName", false);
    M().CheckPayLimit(99);
    EXPECT_TRUE(m_answers.empty());
    auto asks = engine::FakeNativeSdk::RequestsOf("RealName", "CheckPayLimit");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].Get("PayAmount"), "99");
    engine::FakeNativeSdk::SendCallback(
        ordered_json{{"ModuleName", "RealName"}, {"FunctionName", "PayLimitCallBack"}, {"IsPayLimit", "true"},
                     {"PayAmount", "99"}}
            .dump());
    // The native answer is checked after a frame has run; until it arrives, the caller has no
    // answer at all.
    Frame();
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].payLimitType, PayLimitType::ChildLimit);
}

TEST_F(RealName, AMinorsCheckWithNoServiceToAskIsAnsweredAtOnce) {
    // Rules on through a local override, but neither a service nor the native layer.
    SDKManager::SetPropertiesFromLocal("OpenRealName", "true");
    SetScheme({{"SchemeName", "x"}});
    SDKManager::Init();
    M().SetRealNameStatus(RealNameStatus::IsRealName);
    M().isAdult = false;
    // With nobody to ask, the check must not stay open: it is answered within the call and without
    // a limit.
    M().CheckPayLimit(600);
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].payLimitType, PayLimitType::None);
}

TEST_F(RealName, AMinorIsPolledEverySixtySecondsAndAnAdultNever) {
    RulesOn("IsRealName", false);
    // Started after the login, so requests sent by RulesOn are not counted.
    testsupport::LogCapture log;
    Frames(59, 1.0f);
    EXPECT_EQ(Polls(log), 0);
    // The first poll comes by second 61. After it, 60 one-second frames bring the count-down to
    // exactly zero, which is not enough, and the next frame sends the second poll.
    Frames(2, 1.0f);
    EXPECT_EQ(Polls(log), 1);
    Frames(60, 1.0f);  // the count-down must fall below zero
    EXPECT_EQ(Polls(log), 1);
    Frame(1.0f);
    EXPECT_EQ(Polls(log), 2);
    // Once the player is reported as an adult, 200 s pass without another poll.
    M().OnRealNameCallBack(RealNameData(true, RealNameStatus::IsRealName, true, 0, false));
    Frames(200, 1.0f);
    EXPECT_EQ(Polls(log), 2);
}

TEST_F(RealName, ServerAnswersBecomeRestrictionsWithTheirTexts) {
    struct Case {
        bool canPlay;
        RealNameStatus status;
        bool adult, night;
        RealNameLimitType type;
        std::string text;
    };
    // canPlay decides first, then the status, then adulthood, then night. The third case
    // contradicts itself, an adult who may not play: it gives no limit but logs the error checked
    // at the end.
    const std::vector<Case> cases = {
        {true, RealNameStatus::NotRealName, false, false, RealNameLimitType::NoLimit, ""},
        {false, RealNameStatus::NotRealName, false, false, RealNameLimitType::NoRealNameMaxTimeLimit,
         "根据相关法律法规，未实名的玩家每天只能体验1个小时哦，请前往实名认证吧"},
        {false, RealNameStatus::IsRealName, true, false, RealNameLimitType::NoLimit, ""},
        {false, RealNameStatus::IsRealName, false, true, RealNameLimitType::ChildNightLimit,
         "晚上10点过了就要休息咯，请明天早上8点之后再来吧"},
        {false, RealNameStatus::IsRealName, false, false, RealNameLimitType::ChildTimeLimit,
         "您今天的游玩时间已经超过了1.5小时哦（节假日3小时），请明天再来吧"},
    };
    std::vector<RealNameLimitEvent> got;
    GlobalEvent::AddTypeEvent<RealNameLimitEvent>(EventHandleT<RealNameLimitEvent>::Bind(
        this, [&](const RealNameLimitEvent& e, const ObjectArray&) { got.push_back(e); }));
    RulesOn("IsRealName", false);
    testsupport::LogCapture log;
    for (const auto& c : cases) {
        RequestRealNameState2Client reply;
        reply.canPlay = c.canPlay;
        reply.realNameStatus = c.status;
        reply.adult = c.adult;
        reply.night = c.night;
        GlobalEvent::DispatchTypeEvent(reply);
    }
    // An event is sent for NoLimit as well, so there is one per case, in dispatch order, and the
    // index pairs them up.
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i].realNameLimitType, cases[i].type) << i;
        EXPECT_EQ(got[i].describ, cases[i].text) << i;
    }
    EXPECT_TRUE(log.Contains("GetLimitResult error： adult:True"));
}

TEST(RealNamePrice, CentsComeFromTheDecimalFormNotSinglePrecision) {
    // 0.29f is really about 0.28999999, and cutting off 100 times that exactly would give 28
    // instead of 29. Further decimals are dropped, not rounded: 0.999 gives 99, not 100.
    const std::vector<std::pair<float, int>> cases = {{6.0f, 600},  {0.999f, 99}, {0.29f, 29},   {19.99f, 1999},
                                                      {0.07f, 7},   {648.0f, 64800}, {0.1f, 10}, {0.0f, 0}};
    for (auto [price, cents] : cases) EXPECT_EQ(RealNameManager::PriceToCents(price), cents) << price;
}
