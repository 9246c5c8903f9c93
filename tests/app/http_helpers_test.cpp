/*
 * Tests the parser for form-style replies, the asynchronous web requests and the threaded file
 * upload against a local server, and then that server's own body parsers. Starting a request only
 * sets it going: the result comes through a callback that stores it in the fixture, while
 * PumpUntil waits for the flag the callback sets. The server keeps the posts it received, so a
 * test can compare what was sent as well as what came back. Callbacks write into the fixture, so
 * each test waits for its requests before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/HTTPTool.h"
#include "app/WebRequestTool.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "support/HttpTestPeer.h"
#include "support/LogCapture.h"
#include "support/PumpFrames.h"
#include "support/peers/FileServer.h"

namespace {

using testsupport::LogCapture;
using testsupport::PumpUntil;
using Map = WebRequestTool::ReplyMap;

TEST(WebRequestTool, ParseStringTakesPairsUntilTheFirstBadOne) {
    struct Case {
        std::string text;
        Map map;
        size_t errors;
    };
    // Pairs read before a fault are kept. In "a=1&" the empty piece after the & is the fault, so a
    // stays and one error is logged. A repeated key is also a fault and the first value wins,
    // whereas "a=1=2" just loses its third piece. Values are not decoded: "%20+" stays as it is.
    const Case cases[] = {{"a=1&b=2", {{"a", "1"}, {"b", "2"}}, 0},
                          {"a=1&", {{"a", "1"}}, 1},
                          {"a=1=2", {{"a", "1"}}, 0},
                          {"a=1&a=2", {{"a", "1"}}, 1},
                          {"", {}, 0},
                          {"a=%20+&b", {{"a", "%20+"}}, 1},
                          {"x&a=1", {}, 1}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(WebRequestTool::ParseString(c.text), c.map) << c.text;
        EXPECT_EQ(log.Errors().size(), c.errors) << c.text;
    }
}

class WebRequest : public ::testing::Test {
protected:
    void SetUp() override {
        root = engine::Application::root() + "/www";
        server = std::make_unique<peers::FileServer>(peers::FileServerOptions{0, root, nullptr});
    }
    // The timeout is static, so the short one set by SilentHostTimesOut would otherwise reach
    // later tests.
    void TearDown() override { WebRequestTool::s_timeout = std::chrono::milliseconds(15000); }
    std::string root;
    std::unique_ptr<peers::FileServer> server;
    bool done = false;
    WebRequestTool::Error error;
    Map map;
    std::string text;
    // Builds a callback that copies the reply into the fixture and sets done. Nothing resets done,
    // so a second request in the same test needs a flag of its own.
    WebRequestTool::MapCallBack MapInto() {
        return WebRequestTool::MapCallBack::Bind(this, [this](const WebRequestTool::Error& e, const Map& m) {
            done = true;
            error = e;
            map = m;
        });
    }
};

TEST_F(WebRequest, PostSendsTheFieldsAsAFormTheServerDecodes) {
    server->SetPostReply("code=0&msg=fine");
    LogCapture log;
    // Picks characters that have a meaning in a form body, a non-ASCII key and an empty value, so
    // a missing escape would split or change a field.
    WebRequestTool::Fields fields = {{"name", "a b&c=d"}, {"中文", "值/?%"}, {"empty", ""}};
    WebRequestTool::Post(server->Url() + "/select", fields, MapInto());
    // The callback must not run inside Post itself, only later while the test pumps.
    EXPECT_FALSE(done);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(map, (Map{{"code", "0"}, {"msg", "fine"}}));
    auto posts = server->Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "/select");
    EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].error, "");
    EXPECT_EQ(posts[0].fields, fields);
    EXPECT_TRUE(log.Contains("Send Http Post ->" + server->Url() + "/select"));
    // The log names the URL, but this field value must not appear in it.
    EXPECT_FALSE(log.Contains("a b&c=d"));
}

TEST_F(WebRequest, PostWithoutFieldsIsStillAForm) {
    WebRequestTool::Post(server->Url() + "/p", {}, MapInto());
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    auto posts = server->Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(posts[0].fields.empty());
}

TEST_F(WebRequest, PostErrorIsLoggedAndPassedWithTheBody) {
    server->SetPostReply("a=1", 500);
    LogCapture log;
    WebRequestTool::Post(server->Url() + "/p", {{"k", "v"}}, MapInto());
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_TRUE(error);
    // An error status does not discard the body: a 500 with "a=1" sets both the error and the map.
    EXPECT_EQ(map, (Map{{"a", "1"}}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(WebRequest, GetGivesTextOrMapAndErrorsWithoutLogging) {
    ASSERT_TRUE(engine::WriteFileAtomic(root + "/list.txt", "s1=127.0.0.1&s2=host"));
    WebRequestTool::Get(server->Url() + "/list.txt", MapInto());
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(map, (Map{{"s1", "127.0.0.1"}, {"s2", "host"}}));

    // A separate flag, because done is already true from the first request.
    bool textDone = false;
    WebRequestTool::Error textError;
    WebRequestTool::Get(server->Url() + "/missing", WebRequestTool::TextCallBack::Bind(this, [&](const WebRequestTool::Error& e, const std::string& t) {
        textDone = true;
        textError = e;
        text = t;
    }));
    // Starts before the pumping that delivers the failure, so an error logged on delivery would be
    // caught.
    LogCapture log;
    ASSERT_TRUE(PumpUntil([&] { return textDone; }));
    EXPECT_TRUE(textError);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WebRequest, SilentHostTimesOut) {
    testsupport::HttpTestPeer peer;
    testsupport::HttpTestPeer::Reply stall;
    stall.stall = true;
    peer.SetReply(stall);
    // Set before the request starts. With 300 ms the test need not wait out the 15000 ms that
    // TearDown puts back.
    WebRequestTool::s_timeout = std::chrono::milliseconds(300);
    WebRequestTool::Get(peer.url("/x"), MapInto());
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_TRUE(error);
}

// ---- uploads

class Upload : public WebRequest {
protected:
    void TearDown() override {
        // The upload callbacks are bound to this fixture, so the upload threads have to finish
        // before its members go away.
        HTTPTool::JoinAll();
        WebRequest::TearDown();
    }
    std::string outcome;
    bool got = false;
    // Compared with the test's own thread, since the callback has to arrive on the thread that
    // pumps and not on the upload thread.
    std::thread::id callbackThread;
    void Start(const std::string& url, const std::string& file) {
        HTTPTool::Upload_Request_Thread(url, file, CallBack<const std::string&>::Bind(this, [this](const std::string& t) {
            outcome = t;
            got = true;
            callbackThread = std::this_thread::get_id();
        }));
    }
};

TEST_F(Upload, SendsOneFilePartTheServerParses) {
    std::string content;
    for (int i = 0; i < 10001; ++i) content += static_cast<char>('a' + i % 26);
    // Looks like the start of a boundary line, so a parser that stopped at a line break and two
    // dashes would cut the content here.
    content += "\r\n--not-a-boundary\r\n";
    const std::string file = engine::Application::root() + "/logs/run.log";
    ASSERT_TRUE(engine::WriteFileAtomic(file, content));
    Start(server->Url() + "/upload", file);
    ASSERT_TRUE(PumpUntil([&] { return got; }));
    EXPECT_EQ(outcome, file + "上传完成 ok");
    EXPECT_EQ(callbackThread, std::this_thread::get_id());

    auto posts = server->Posts();
    ASSERT_EQ(posts.size(), 1u);
    const peers::ReceivedPost& p = posts[0];
    EXPECT_EQ(p.error, "");
    EXPECT_FALSE(p.expectHeader);
    // The boundary is 27 dashes followed by at least one lower-case hex digit; the search below
    // starts at index 27 to pass over the dashes.
    EXPECT_EQ(p.boundary.substr(0, 27), std::string(27, '-'));
    EXPECT_GT(p.boundary.size(), 27u);
    EXPECT_EQ(p.boundary.find_first_not_of("0123456789abcdef", 27), std::string::npos);
    ASSERT_EQ(p.parts.size(), 1u);
    EXPECT_EQ(p.parts[0].name, "file");
    EXPECT_EQ(p.parts[0].filename, "run.log");
    EXPECT_EQ(p.parts[0].contentType, "text/plain");
    EXPECT_EQ(p.parts[0].data, content);
    // The body begins with a line break before the first boundary line.
    const std::string head = "\r\n--" + p.boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"run.log\"\r\n"
                             "Content-Type: text/plain\r\n\r\n";
    // Adds the opening line with its headers, the content and the closing line, so a stray byte
    // that the parser let through would still show.
    EXPECT_EQ(p.bodySize, head.size() + content.size() + ("\r\n--" + p.boundary + "--\r\n").size());
}

TEST_F(Upload, OnlyTheExactReplyOkIsSuccess) {
    const std::string file = engine::Application::root() + "/a.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "x"));
    server->SetPostReply("OK");
    Start(server->Url() + "/upload", file);
    ASSERT_TRUE(PumpUntil([&] { return got; }));
    // The comparison is case-sensitive, and the unexpected reply is put into the message. The
    // failures in the next test have a line break in that place.
    EXPECT_EQ(outcome, file + "上传失败 OK");
}

TEST_F(Upload, FailuresStartWithThePathAndSayFailed) {
    const std::string missing = engine::Application::root() + "/none.txt";
    Start(server->Url() + "/upload", missing);
    ASSERT_TRUE(PumpUntil([&] { return got; }));
    EXPECT_EQ(outcome.rfind(missing + "上传失败 \n", 0), 0u) << outcome;
    // The file is missing, so nothing reaches the server, yet the callback still reports the
    // outcome.
    EXPECT_TRUE(server->Posts().empty());

    const std::string file = engine::Application::root() + "/a.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "x"));
    // First a 500 whose body is "ok", which the status overrules, then no server at all. The order
    // matters, because the server is not started again.
    for (bool down : {false, true}) {
        got = false;
        if (down)
            server->Down();
        else
            server->SetPostReply("ok", 500);
        Start(server->Url() + "/upload", file);
        ASSERT_TRUE(PumpUntil([&] { return got; }));
        EXPECT_EQ(outcome.rfind(file + "上传失败 \n", 0), 0u) << outcome;
    }
}

// ---- the server's own parsers

TEST(FileServerParsers, FormBodiesDecodeAndBadEscapesFail) {
    std::vector<std::pair<std::string, std::string>> fields;
    // %E4%B8%AD is the three-byte UTF-8 form of 中, + stands for a space, and c keeps its empty
    // value.
    ASSERT_TRUE(peers::ParseFormBody("a=1&b=%E4%B8%AD+x&c=", fields));
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "中 x"}, {"c", ""}}));
    EXPECT_FALSE(peers::ParseFormBody("a=%zz", fields));
    // The escape ends after one digit, while the one above has two characters that are not hex
    // digits.
    EXPECT_FALSE(peers::ParseFormBody("a=%4", fields));
}

TEST(FileServerParsers, MultipartFaultsAreNamed) {
    std::vector<peers::UploadPart> parts;
    std::string error;
    const std::string b = "XyZ";
    // The boundary is passed without dashes: a delimiter line puts two in front, and the closing
    // one adds two more behind.
    EXPECT_TRUE(peers::ParseMultipartBody("\r\n--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--XyZ--\r\n", b, parts, error));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].data, "v");
    // In order: no closing boundary, no Content-Disposition header, and an unquoted name together
    // with extra text after the closing boundary.
    for (const char* bad : {"\r\n--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv",
                            "\r\n--XyZ\r\nContent-Type: text/plain\r\n\r\nv\r\n--XyZ--\r\n",
                            "\r\n--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\nv\r\n--XyZ--junk"}) {
        EXPECT_FALSE(peers::ParseMultipartBody(bad, b, parts, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
