/*
 * Runs the IP lookup against five local HTTP peers and checks which answer reaches the caller,
 * what is logged and what the TestIP screen shows. A test sets replies and service addresses
 * first, then calls GetIPGeolocation and pumps frames until the callback or the log shows the
 * result. The callback gets the first usable answer, or an empty optional once the services have
 * failed. Addresses and time-out are static and outlive a test, so they have to be put back.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include <memory>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "netfw/IPGeolocationManager.h"
#include "netfw/TestIP.h"
#include "support/HttpTestPeer.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"

using testsupport::HttpTestPeer;

namespace {

// Fixture with five peers that answer 500 unless a test changes them, so a test sets replies just
// for the services it cares about. The addresses are not set here: a test has to fill
// s_serviceAddresses before its lookup.
class Geo : public nettest::NetfwFixture {
protected:
    std::vector<std::unique_ptr<HttpTestPeer>> services;
    void SetUp() override {
        NetfwFixture::SetUp();
        for (int i = 0; i < 5; ++i) {
            services.push_back(std::make_unique<HttpTestPeer>());
            services.back()->SetReply({500, "down", "text/plain"});
        }
        IPGeolocationManager::s_requestTimeout = 10;
    }
    void TearDown() override {
        // The addresses point at peers that die with this fixture object, so they are cleared
        // before another test can use them.
        IPGeolocationManager::s_serviceAddresses = {};
        IPGeolocationManager::s_requestTimeout = 10;  // a test may shorten it
        NetfwFixture::TearDown();
    }
    // Sets the reply of one peer by its index, 0 to 4. Call it before the lookup starts, or the
    // request may already have been answered with the 500.
    void Reply(int service, int status, const std::string& body, bool stall = false) {
        HttpTestPeer::Reply r;
        r.status = status;
        r.body = body;
        r.stall = stall;
        services[static_cast<size_t>(service)]->SetReply(r);
    }
};

// Cuts the trailing slash, because the manager adds a path that begins with one, such as
// "/me.json".
std::string Base(const HttpTestPeer& p) {
    std::string u = p.url("/");
    return u.substr(0, u.size() - 1);
}

}  // namespace

namespace {
using IPGeolocationDetailTest = nettest::NetfwFixture;
using GeoTiming = nettest::NetfwFixture;
}  // namespace

TEST_F(Geo, NestedServiceAnswersFirst) {
    // The place in the array decides the path asked for: index 2 gets /me.json, and its reply
    // nests the fields in an inner "ip" object.
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    for (int i : {0, 1, 3, 4}) Reply(i, 200, "{}", true);  // they hang
    Reply(2, 200, R"({"ip":{"ip":"203.0.113.9","city":"Lyon","country":"France","country_code":"FR"}})");
    std::optional<IPGeolocationDetail> got;
    int calls = 0;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) {
        got = d;
        ++calls;
    });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return calls > 0; }));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->formURI, Base(*services[2]) + "/me.json");
    EXPECT_EQ(got->ipv4, "203.0.113.9");
    EXPECT_EQ(got->country_code, "FR");
    EXPECT_EQ(got->city, "Lyon");
    EXPECT_EQ(services[2]->Requests().at(0).target, "/me.json");
    EXPECT_NE(engine::GameObject::Find("[IPGeolocationManager]"), nullptr);
}

TEST_F(Geo, RefusedStatusCountsAndALaterAnswerWins) {
    testsupport::LogCapture log;
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    // HTTP 200 is not enough: a body with status "fail" counts as a failure, like the 500 of peers
    // 0, 2 and 3. That leaves service 4, whose keys are ipAddress, countryName and countryCode and
    // whose null city becomes an absent field.
    Reply(1, 200, R"({"status":"fail","query":"1.2.3.4"})");
    Reply(4, 200, R"({"ipAddress":"2001:db8::1","countryName":"Japan","countryCode":"JP","city":null})");
    std::optional<IPGeolocationDetail> got;
    int calls = 0;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) {
        got = d;
        ++calls;
    });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return calls > 0; }));
    engine::Engine::RunFrames(5, 0.02f);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->ipv6, "2001:db8::1");
    EXPECT_FALSE(got->ipv4);
    EXPECT_FALSE(got->city);
    EXPECT_EQ(got->country, "Japan");
}

TEST_F(Geo, AllFailThenNothingOnceAndTheObjectGoes) {
    testsupport::LogCapture log;
    for (size_t i = 0; i < 4; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    IPGeolocationManager::s_serviceAddresses[4] = "";  // fails at once with "URI is null"
    Reply(0, 200, "not json");
    // Valid JSON that is not an object fails as well. With the two 500 replies and the address
    // that fails at once, no service is left to answer.
    Reply(3, 200, "[1,2]");
    int calls = 0;
    bool empty = false;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) {
        ++calls;
        empty = !d;
    });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return calls > 0; }));
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(empty);
    EXPECT_EQ(engine::GameObject::Find("[IPGeolocationManager]"), nullptr);
    EXPECT_TRUE(log.Contains(" GetHttpResult error:URI is null"));
    EXPECT_TRUE(log.Contains("GetHttpResult 解析失败:<8 bytes>\n"));
}

TEST_F(Geo, RepliesAreNeverLoggedOnlyTheirSize) {
    // The answer that wins, a refused status and one that does not parse, each with the
    // player's address in it: the log names the service and the size, never the reply.
    const std::string ok = R"({"ip":"203.0.113.77","country":"France","country_code":"FR","city":"Lyon"})";
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    // This text is 24 bytes long and the "fail" reply below 40, the two sizes looked for in the
    // log.
    Reply(0, 200, "203.0.113.77 is not json");
    Reply(1, 200, R"({"status":"fail","query":"203.0.113.77"})");
    for (int i : {2, 3, 4}) Reply(i, 500, "203.0.113.77 refused");
    testsupport::LogCapture log;
    bool failed = false;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) { failed = !d; });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return failed; }));
    EXPECT_TRUE(log.Contains("GetHttpResult 解析失败:<24 bytes>\nthe reply is not JSON"));
    services[0]->SetReply({200, ok, "application/json"});
    // The second lookup leaves just service 0 with an address. The same capture goes on, so the
    // final loop covers the lines of both lookups.
    IPGeolocationManager::s_serviceAddresses = {Base(*services[0]), "", "", "", ""};
    std::optional<IPGeolocationDetail> got;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) { got = d; });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(log.Contains(" res:<" + std::to_string(ok.size()) + " bytes>"));
    EXPECT_TRUE(log.Contains("status not success:<40 bytes>"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("203.0.113.77"), std::string::npos) << line.text;
}

TEST_F(Geo, HangingServicesEndByTheirTimeOut) {
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    for (int i = 0; i < 5; ++i) Reply(i, 200, "{}", true);
    // Lowered from 10 so that the hanging requests end soon, and set before the lookup begins;
    // TearDown restores it.
    IPGeolocationManager::s_requestTimeout = 0.3f;
    int calls = 0;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) {
        ++calls;
        EXPECT_FALSE(d);
    });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return calls > 0; }));
}

TEST_F(Geo, ObjectWithoutExpectedKeysIsDeliveredWithAbsentFields) {
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    // An object with none of the known keys still counts as an answer, unlike plain text or an
    // array. The caller gets a detail whose fields are absent, and ToJson writes the absent
    // country as null.
    Reply(0, 200, R"({"unrelated":1})");
    std::optional<IPGeolocationDetail> got;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) { got = d; });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ipv4 || got->ipv6 || got->country || got->city || got->country_code);
    EXPECT_EQ(got->ToJson().find("\"country\":null") != std::string::npos, true);
}

TEST_F(IPGeolocationDetailTest, SetIP) {
    IPGeolocationDetail d;
    d.SetIP(std::string(""));
    d.SetIP(std::nullopt);
    EXPECT_FALSE(d.ipv4 || d.ipv6);
    d.SetIP(std::string("fe80::1"));
    EXPECT_EQ(d.ipv6, "fe80::1");
    // Mixed notation goes to ipv4 with its prefix kept, while fe80::1, which has no dots, went to
    // ipv6.
    d.SetIP(std::string("::ffff:1.2.3.4"));
    EXPECT_EQ(d.ipv4, "::ffff:1.2.3.4");
}

TEST_F(Geo, TestIPScreenShowsTheAnswerOrTheFailure) {
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    auto* go = engine::GameObject::Create("TestIP");
    auto* screen = go->AddComponent<TestIP>();
    engine::Engine::RunFrame(0.02f);
    // The press takes effect in the next frame, so RunFrame has to follow before the screen's text
    // is read. The peers keep their 500 here, which turns the start text into the failure text.
    engine::GUI::PressButton("Get IPGeolocation");
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(screen->showDetail, "Start Get IP。。。。");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return screen->showDetail == "Get IP failed!"; }));
    EXPECT_NE(screen->logStr.find("[Error]"), std::string::npos);
    engine::GUI::PressButton("Clear");
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(screen->showDetail, "");
    EXPECT_EQ(screen->logStr, "");
}

TEST_F(Geo, TestIPScreenDrawsTheAnswerAndTheLogInAScrollView) {
    for (size_t i = 0; i < 5; ++i) IPGeolocationManager::s_serviceAddresses[i] = Base(*services[i]);
    Reply(0, 200, R"({"ip":"198.51.100.1","country":"A","country_code":"AA","city":"a"})");
    auto* screen = engine::GameObject::Create("TestIP")->AddComponent<TestIP>();
    engine::Engine::RunFrame(0.02f);
    engine::Debug::Log("hello");
    engine::GUI::PressButton("Get IPGeolocation");
    engine::Engine::RunFrame(0.02f);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return screen->showDetail.find("198.51.100.1") != std::string::npos; }));
    EXPECT_EQ(screen->showDetail.front(), '{');
    EXPECT_NE(screen->logStr.find("[Log]hello\n"), std::string::npos);
    // The controls are looked up by their text, so a frame must first draw the new detail and log
    // text.
    engine::Engine::RunFrame(0.02f);
    using engine::GUI;
    const auto* button = GUI::FindControl("Button", "Get IPGeolocation");
    EXPECT_EQ(button->rect.height, 75);
    EXPECT_EQ(button->rect.width, float(engine::Screen::width));
    const auto* detail = GUI::FindControl("Box", screen->showDetail);
    const auto* log = GUI::FindControl("Label", screen->logStr);
    ASSERT_TRUE(detail && log);
    for (const auto* c : {detail, log}) {
        EXPECT_EQ(c->style.name, "box");
        EXPECT_EQ(c->style.fontSize, 35);
        EXPECT_EQ(c->style.alignment, engine::TextAnchor::UpperLeft);
        EXPECT_TRUE(c->style.wordWrap);
        EXPECT_GE(c->scrollView, 0);
    }
    EXPECT_EQ(detail->rect.y, 150);
    // The log starts where the detail box ends: a detail 200 high would put it at 350.
    EXPECT_FLOAT_EQ(log->rect.y, 150 + detail->rect.height);
    engine::GameObject::DestroyImmediate(screen->gameObject());
}

#include "support/peers/SlowHttpPeer.h"

// Time, not place in the array, picks the winner: service 4 answers after 10 and beats service 0
// with 150 and service 1 with 300. Service 2 answers at once but with 500, and service 3 hangs.
// GeoTiming is the plain fixture, so the test sets and clears the addresses itself.
TEST_F(GeoTiming, FirstAnswerWinsWhateverItsPlaceAndLaterOnesAreIgnored) {
    IPGeolocationManager::s_requestTimeout = 10;  // longer than the slowest answer
    std::vector<std::unique_ptr<peers::SlowHttpPeer>> s;
    for (size_t i = 0; i < 5; ++i) {
        s.push_back(std::make_unique<peers::SlowHttpPeer>());
        IPGeolocationManager::s_serviceAddresses[i] = s.back()->base();
    }
    s[0]->SetReply({200, R"({"ip":"198.51.100.1","country":"A","country_code":"AA","city":"a"})", 150, false});
    s[1]->SetReply({200, R"({"status":"success","query":"198.51.100.2","countryCode":"BB"})", 300, false});
    s[2]->SetReply({500, "{}", 0, false});
    s[3]->SetReply({200, "{}", 0, true});
    s[4]->SetReply({200, R"({"ipAddress":"198.51.100.5","countryName":"E","countryCode":"EE"})", 10, false});
    testsupport::LogCapture log;
    std::vector<std::string> got;
    IPGeolocationManager::GetIPGeolocation([&](const std::optional<IPGeolocationDetail>& d) {
        // An empty result is kept as "none", so an extra callback of either kind would show in the
        // list.
        got.push_back(d && d->ipv4 ? *d->ipv4 : "none");
    });
    // Until the slower services have answered too: nothing more is delivered.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return log.Contains(s[0]->base() + "/geoip 返回信息") && log.Contains(s[1]->base() + "/json 返回信息");
    }));
    EXPECT_EQ(got, std::vector<std::string>{"198.51.100.5"});
    EXPECT_EQ(s[4]->Targets(), std::vector<std::string>{"/v2/free/self"});
    EXPECT_EQ(s[1]->Targets(), std::vector<std::string>{"/json"});
    IPGeolocationManager::s_serviceAddresses = {};
}
