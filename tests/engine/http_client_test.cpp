#include <gtest/gtest.h>

#include "support/PumpFrames.h"
#include "engine/HttpClient.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "support/HttpTestPeer.h"
#include "support/LogCapture.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResult;
using testsupport::HttpTestPeer;

namespace {

bool Finish(const std::shared_ptr<HttpRequest>& req) {
    return testsupport::PumpUntil([&] { return req->isDone(); }, std::chrono::seconds(10));
}

// A port with nobody listening: a peer's port after the peer has gone.
std::string RefusedUrl() {
    HttpTestPeer gone;
    return gone.url("/login");
}

struct Host : engine::Behaviour {};

engine::Routine PostAndKeep(std::string url, std::string* out) {
    auto req = HttpClient::Post(url, "{}", "application/json");
    co_await req;
    *out = std::to_string(req->responseCode()) + " " + req->body();
}

}  // namespace

TEST(HttpClient, PostSendsBodyAndContentTypeAndCompletesInTheFrameLoop) {
    HttpTestPeer peer;
    peer.SetReply({200, R"({"action":4,"state":0})"});
    testsupport::LogCapture log;
    const std::string body = R"({"action":4,"key":"secret-ish"})";
    const int before = HttpClient::InFlight();
    auto req = HttpClient::Post(peer.url("/account"), body, "application/json;charset=utf-8");
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(HttpClient::InFlight(), before + 1);
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(HttpClient::InFlight(), before);
    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->body(), R"({"action":4,"state":0})");
    EXPECT_EQ(req->error(), "");
    ASSERT_EQ(peer.Requests().size(), 1u);
    const auto r = peer.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/account");
    EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
    EXPECT_EQ(r.body, body);
    EXPECT_FALSE(log.Contains("secret-ish"));
    EXPECT_FALSE(log.Contains("state"));
}

TEST(HttpClient, GetFetchesTheTarget) {
    HttpTestPeer peer;
    peer.SetReply({200, "plain text", "text/plain"});
    auto req = HttpClient::Get(peer.url("/files/a.txt?v=2"));
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_EQ(req->body(), "plain text");
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0].method, "GET");
    EXPECT_EQ(peer.Requests()[0].target, "/files/a.txt?v=2");
}

TEST(HttpClient, EachFailureIsReportedAsItsKind) {
    struct Case {
        const char* name;
        HttpTestPeer::Reply reply;
        bool refused;
        HttpResult result;
        long code;
        bool timedOut;
    };
    const std::vector<Case> cases = {
        {"not found", {404, "missing"}, false, HttpResult::ProtocolError, 404, false},
        {"server error", {500, "broken"}, false, HttpResult::ProtocolError, 500, false},
        {"refused connection", {}, true, HttpResult::ConnectionError, 0, false},
        {"server never answers", {200, "", "", true}, false, HttpResult::ConnectionError, 0, true},
        {"server hangs up", {200, "", "", false, true}, false, HttpResult::ConnectionError, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestPeer peer;
        peer.SetReply(c.reply);
        const std::string url = c.refused ? RefusedUrl() : peer.url("/");
        auto req = HttpClient::Post(url, "{}", "application/json", std::chrono::milliseconds(300));
        ASSERT_TRUE(Finish(req));
        EXPECT_EQ(req->result(), c.result);
        EXPECT_EQ(req->responseCode(), c.code);
        EXPECT_EQ(req->timedOut(), c.timedOut);
        EXPECT_FALSE(req->error().empty());
        EXPECT_EQ(req->isNetworkError(), c.result == HttpResult::ConnectionError);
        EXPECT_EQ(req->isHttpError(), c.result == HttpResult::ProtocolError);
        if (c.result == HttpResult::ProtocolError) {
            EXPECT_EQ(req->body(), c.reply.body);
        }
    }
}

TEST(HttpClient, ReplyBodyOverTheCapIsRefused) {
    HttpTestPeer peer;
    peer.SetReply({200, std::string(HttpClient::kMaxReplyBody + 1, 'x')});
    auto req = HttpClient::Get(peer.url());
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::DataProcessingError);
    EXPECT_TRUE(req->body().empty());
}

TEST(HttpClient, AbortEndsAStalledRequest) {
    HttpTestPeer peer;
    peer.SetReply({200, "", "", true});
    auto req = HttpClient::Get(peer.url());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !peer.Requests().empty(); }));
    req->Abort();
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_EQ(req->error(), "Request aborted");
    EXPECT_FALSE(req->timedOut());
}

TEST(HttpClient, ContentTypeWithALineBreakIsRefusedUnsent) {
    HttpTestPeer peer;
    auto req = HttpClient::Post(peer.url(), "{}", "application/json\r\nX-Injected: 1");
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    engine::Engine::RunFrames(2, 1.0f / 60);
    EXPECT_TRUE(peer.Requests().empty());
}

TEST(HttpClient, RoutineAwaitsTheRequest) {
    HttpTestPeer peer;
    peer.SetReply({201, "made"});
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::string out;
    host->StartCoroutine(PostAndKeep(peer.url(), &out));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !out.empty(); }));
    EXPECT_EQ(out, "201 made");
}
