/*
 * Runs HTTP requests against a test peer and checks how each one ends: by a reply, a failure, a
 * time-out, an abort or a refusal to send. A request is started, frames are pumped until isDone,
 * and then its result, code, body and error are read. A download goes to a temporary file beside
 * the destination, which changes only on CommitDownload; dropping the request without a commit
 * removes the temporary file. A routine can await a request instead of polling it.
 */
#include <gtest/gtest.h>

#include "support/PumpFrames.h"
#include <filesystem>

#include "engine/Application.h"
#include "engine/FileIO.h"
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

// Requests complete inside the frame loop, so frames must run while waiting. False means ten
// seconds passed first.
bool Finish(const std::shared_ptr<HttpRequest>& req) {
    return testsupport::PumpUntil([&] { return req->isDone(); }, std::chrono::seconds(10));
}

// A port with nobody listening: a peer's port after the peer has gone.
std::string RefusedUrl() {
    HttpTestPeer gone;
    // The returned text is built before the peer is destroyed, so the URL is complete although its
    // port closes on return.
    return gone.url("/login");
}

struct Host : engine::Behaviour {};

// url is taken by value because the routine goes on after its caller's temporary is gone; out must
// outlive the routine.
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
    // The checks below compare with this count rather than zero, so they do not assume a client
    // that starts idle.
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
    // Neither the sent body nor the reply may reach the log, since such texts can hold
    // credentials.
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
        // When set, the request goes to a closed port and reply plays no part.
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
        // Kept short because the peer that never answers holds the request until this runs out.
        auto req = HttpClient::Post(url, "{}", "application/json", std::chrono::milliseconds(300));
        ASSERT_TRUE(Finish(req));
        EXPECT_EQ(req->result(), c.result);
        // Without a reply the code stays 0.
        EXPECT_EQ(req->responseCode(), c.code);
        EXPECT_EQ(req->timedOut(), c.timedOut);
        EXPECT_FALSE(req->error().empty());
        EXPECT_EQ(req->isNetworkError(), c.result == HttpResult::ConnectionError);
        EXPECT_EQ(req->isHttpError(), c.result == HttpResult::ProtocolError);
        // A 404 or 500 is a failure that still has a reply, so its body stays readable.
        if (c.result == HttpResult::ProtocolError) {
            EXPECT_EQ(req->body(), c.reply.body);
        }
    }
}

TEST(HttpClient, ReplyBodyOverTheCapIsRefused) {
    HttpTestPeer peer;
    // One byte past the cap is the smallest body that must be refused, and none of it is handed
    // over.
    peer.SetReply({200, std::string(HttpClient::kMaxReplyBody + 1, 'x')});
    auto req = HttpClient::Get(peer.url());
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::DataProcessingError);
    EXPECT_TRUE(req->body().empty());
}

namespace {

// Bytes sealed as a bundle file is: the payload, then its 16-byte hash.
std::string Sealed(std::string payload) {
    // Hashed before the append, which changes payload. The 7 bytes of "payload" become 23.
    const engine::Hash128 h = engine::Hash128::Compute(payload);
    payload.append(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
    return payload;
}

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    // The fixed start makes the bytes the same on each run. The product wraps at 32 bits, which is
    // well defined for unsigned numbers, and the top 8 bits become the character.
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return s;
}

// Files in the folder whose name holds ".tmp-" (a download not committed).
size_t TempFiles(const std::string& folder) {
    size_t n = 0;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty walk and a count of 0 instead
    // of an exception.
    for (const auto& f : std::filesystem::directory_iterator(folder, ec))
        n += f.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
}

}  // namespace

TEST(HttpClient, ADownloadOverTheMemoryCapStreamsToAFileHashedAsItArrives) {
    HttpTestPeer peer;
    const std::string bytes = Sealed(Pattern(HttpClient::kMaxReplyBody + (1u << 20)));
    peer.SetReply({200, bytes, "application/octet-stream"});
    const std::string folder = engine::Application::persistentDataPath() + "/dl";
    const std::string dest = folder + "/big";
    ASSERT_TRUE(engine::WriteFileAtomic(dest, "old copy"));
    auto req = HttpClient::Download(peer.url("/big"), dest, std::chrono::seconds(60));
    // Finish gives up after ten seconds, so this larger transfer is pumped with its own limit.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return req->isDone(); }, std::chrono::seconds(60)));
    ASSERT_EQ(req->result(), HttpResult::Success) << req->error();
    EXPECT_TRUE(req->body().empty());  // nothing held in memory
    EXPECT_EQ(req->downloadedBytes(), bytes.size());
    // The hash covers the payload alone: the last 16 bytes are the seal it is compared with.
    EXPECT_EQ(req->sealedHash(), engine::Hash128::Compute(std::string_view(bytes).substr(0, bytes.size() - 16)));
    // Until committed the destination keeps its old bytes and the new ones wait beside it.
    EXPECT_EQ(engine::ReadWholeFile(dest), std::optional<std::string>("old copy"));
    EXPECT_EQ(TempFiles(folder), 1u);
    ASSERT_TRUE(req->CommitDownload());
    EXPECT_FALSE(req->CommitDownload());  // once
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(engine::ReadWholeFile(dest) == bytes);
    EXPECT_EQ(TempFiles(folder), 0u);
    // A reply read into memory keeps its cap.
    auto inMemory = HttpClient::Get(peer.url("/big"), std::chrono::seconds(60));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return inMemory->isDone(); }, std::chrono::seconds(60)));
    EXPECT_EQ(inMemory->result(), HttpResult::DataProcessingError);
}

TEST(HttpClient, ADownloadNotCommittedOrFailedLeavesTheDestinationAndNoTemporaryFile) {
    HttpTestPeer peer;
    const std::string folder = engine::Application::persistentDataPath() + "/dl";
    const std::string dest = folder + "/b";
    ASSERT_TRUE(engine::WriteFileAtomic(dest, "old copy"));
    struct Case {
        HttpTestPeer::Reply reply;
        HttpResult result;
        bool sealed;
    };
    // A broken seal does not fail the transfer: the result is Success and only the invalid
    // sealedHash tells, so a caller has to look at it before committing. A body under 16 bytes has
    // no room for a hash.
    const Case cases[] = {
        {{200, Sealed("payload"), "application/octet-stream"}, HttpResult::Success, true},
        {{200, Sealed("payload") + "x", "application/octet-stream"}, HttpResult::Success, false},  // seal broken
        {{200, "short", "application/octet-stream"}, HttpResult::Success, false},                 // below 16 bytes
        {{404, "missing", "text/plain"}, HttpResult::ProtocolError, false},
        {{200, "", "", false, true}, HttpResult::ConnectionError, false},  // hung up
    };
    for (const Case& c : cases) {
        peer.SetReply(c.reply);
        {
            // The request lives in its own block so that it is gone before the file checks;
            // letting go of it is what cleans up a finished but uncommitted download.
            auto req = HttpClient::Download(peer.url("/b"), dest);
            ASSERT_TRUE(Finish(req));
            EXPECT_EQ(req->result(), c.result) << c.reply.body;
            EXPECT_EQ(req->sealedHash().isValid(), c.sealed) << c.reply.body;
            if (c.result != HttpResult::Success) {
                EXPECT_FALSE(req->CommitDownload());
            }
        }  // dropped without a commit
        EXPECT_EQ(engine::ReadWholeFile(dest), std::optional<std::string>("old copy")) << c.reply.body;
        EXPECT_EQ(TempFiles(folder), 0u) << c.reply.body;
    }
}

TEST(HttpClient, AStalledDownloadEndsByItsTimeOutAndLeavesNoFile) {
    HttpTestPeer peer;
    peer.SetReply({200, "", "", true});
    const std::string folder = engine::Application::persistentDataPath() + "/dl";
    auto req = HttpClient::Download(peer.url("/b"), folder + "/b", std::chrono::milliseconds(1000));
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_TRUE(req->timedOut());
    EXPECT_FALSE(req->CommitDownload());
    EXPECT_EQ(TempFiles(folder), 0u);
    // Nothing here writes b beforehand, so even an empty file left by the download would show.
    EXPECT_FALSE(std::filesystem::exists(folder + "/b"));
}

TEST(HttpClient, AbortEndsAStalledRequest) {
    HttpTestPeer peer;
    peer.SetReply({200, "", "", true});
    auto req = HttpClient::Get(peer.url());
    // Waits until the peer has the request, so that the abort meets one under way and not one
    // still unsent.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !peer.Requests().empty(); }));
    req->Abort();
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_EQ(req->error(), "Request aborted");
    EXPECT_FALSE(req->timedOut());
}

TEST(HttpClient, ContentTypeWithALineBreakIsRefusedUnsent) {
    HttpTestPeer peer;
    // A line break would end the header and let the rest pass as a second header of its own.
    auto req = HttpClient::Post(peer.url(), "{}", "application/json\r\nX-Injected: 1");
    ASSERT_TRUE(Finish(req));
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    // Two more frames give a request sent by mistake a chance to reach the peer before the check.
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
