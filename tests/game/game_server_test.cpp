// The local game server against a scripted WebSocket client of the test's own:
// its own request framing, scrambling and push splitting, so that the server
// is checked from the wire and not from its own helpers.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "support/SourceTree.h"
#include "support/peers/GameServer.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/GameServerSecrets.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using peers::GamePlayer;
using peers::GameServer;
using peers::GameServerOptions;

using Key = std::array<std::uint8_t, 16>;
using Bytes = std::vector<std::uint8_t>;

// The server clock starts here, so expected timestamps can be written down. The value lies 80000
// seconds into its UTC day, which keeps the "time" and "date" fields of a timestamp push apart.
constexpr std::uint32_t kNow = 1'700'000'000;
constexpr Key kZero{};
constexpr Key kSecret = {0x3a, 0x91, 0x07, 0xfe, 0x10, 0x5c, 0xc3, 0x28, 0x01, 0x00, 0x7f, 0x80, 0xe4, 0x6d, 0xb2, 0x49};
constexpr std::int64_t kRole = 10001;

std::string N(std::int64_t v) { return std::to_string(v); }

// ---- The test's own frames

Bytes RequestFrame(const std::string& text, const Key& key) {
    // The length goes low byte first and is not scrambled; the key starts at the first text byte.
    // The high part is cut to eight bits, so a text may have at most 65535 characters.
    Bytes out{static_cast<std::uint8_t>(text.size() & 0xff), static_cast<std::uint8_t>(text.size() >> 8)};
    for (std::size_t i = 0; i < text.size(); ++i) out.push_back(static_cast<std::uint8_t>(text[i]) ^ key[i % 16]);
    return out;
}

// XOR undoes itself, so this both unscrambles a received push and scrambles an expected one. The
// key starts at byte 0 of the frame, unlike in RequestFrame.
Bytes Xor(Bytes bytes, const Key& key) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[i % 16];
    return bytes;
}

struct Push {
    std::string id;                     // "<none>" when nothing arrived
    std::optional<std::string> params;  // element 1
    Bytes plain;                        // the unscrambled frame
};

// Byte 0 is skipped; bytes up to 0x0F are markers, 0x0F starts a text element.
Push Split(const Bytes& frame, const Key& key) {
    // Bytes above 0x7F are copied into the texts as they are, without a conversion to UTF-8.
    Push push;
    push.plain = Xor(frame, key);
    const Bytes& b = push.plain;
    std::vector<std::optional<std::string>> elements;
    std::size_t i = 1;
    while (i < b.size()) {
        if (b[i] > 0x0F) {
            // Text in this place has no 0x0F before it: it follows an absent element or stands
            // before the first marker, so it belongs to no element.
            ++i;
            continue;
        }
        // The text ends before the next byte of 0x0F or less. That byte is a marker itself, so i
        // is set to it and not past it. For 00 0F 78 01 79 the elements are "x" and an absent one,
        // and 79 is skipped.
        std::size_t j = i + 1;
        while (j < b.size() && b[j] > 0x0F) ++j;
        if (b[i] == 0x0F)
            elements.emplace_back(std::string(b.begin() + static_cast<long>(i) + 1, b.begin() + static_cast<long>(j)));
        else
            elements.emplace_back(std::nullopt);
        i = j;
    }
    push.id = !elements.empty() && elements[0] ? *elements[0] : "<no id>";
    // Stays empty both when element 1 is missing and when it is marked as absent.
    if (elements.size() > 1) push.params = elements[1];
    return push;
}

// One blocking connection over the loopback address. Its io_context runs only inside ReadFrame, so
// pushes wait in the socket until a test reads them, in the order they were sent. The client does
// not follow the key change at login by itself: the test has to call SetKey.
class TestClient {
public:
    explicit TestClient(std::uint16_t port) : m_ws(m_ioc) {
        beast::get_lowest_layer(m_ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        // Small requests go out at once and do not wait for earlier ones to be acknowledged.
        beast::get_lowest_layer(m_ws).socket().set_option(tcp::no_delay(true));
        // The blocking calls without an error code throw on failure, so a client that was built is
        // connected.
        m_ws.handshake("127.0.0.1:" + N(port), "/");
        m_ws.binary(true);
    }

    // Counts for both directions from now on: for requests sent and for pushes read.
    void SetKey(const Key& key) { m_key = key; }
    void Send(const std::string& text) { SendBytes(RequestFrame(text, m_key)); }
    // Adds neither length nor scrambling, so a test can send a malformed request. The stream goes
    // back to binary after the write, so one text frame does not change the frames after it.
    void SendBytes(const Bytes& bytes, bool binary = true) {
        m_ws.binary(binary);
        m_ws.write(asio::buffer(bytes));
        m_ws.binary(true);
    }

    // The next frame, or nothing when the connection closed or the time ran out.
    std::optional<Bytes> ReadFrame(std::chrono::milliseconds timeout = 5s) {
        // A close or a timeout is final for this client, and later reads return at once.
        if (m_closed) return std::nullopt;
        beast::flat_buffer buffer;
        // Stays empty until the handler has run. That tells a timeout from a read that ended, with
        // or without an error.
        std::optional<beast::error_code> result;
        m_ws.async_read(buffer, [&](beast::error_code ec, std::size_t) { result = ec; });
        // An io_context that ran out of work counts as stopped, and without the restart the second
        // read would return at once with no result.
        m_ioc.restart();
        m_ioc.run_for(timeout);
        if (!result) {
            // The pending read still refers to buffer and result, which are locals. It is
            // cancelled and the context is run until its handler has finished, so that nothing
            // writes to them after the return.
            beast::get_lowest_layer(m_ws).cancel();
            m_ioc.restart();
            m_ioc.run();
            m_closed = true;
            return std::nullopt;
        }
        if (*result) {
            m_closed = true;
            // Taken from the close frame of the server. After a timeout the code stays 0, because
            // no close frame was read.
            m_closeCode = static_cast<int>(m_ws.reason().code);
            return std::nullopt;
        }
        // A flat_buffer keeps the message in one piece, so one pointer and a size cover it.
        auto data = buffer.cdata();
        return Bytes(static_cast<const std::uint8_t*>(data.data()),
                     static_cast<const std::uint8_t*>(data.data()) + data.size());
    }

    Push Read(std::chrono::milliseconds timeout = 5s) {
        auto frame = ReadFrame(timeout);
        if (!frame) return {"<none>", std::nullopt, {}};
        // The key is the one set at the time of this call, not the one held when the frame
        // arrived.
        return Split(*frame, m_key);
    }

    bool Closed() const { return m_closed; }
    int CloseCode() const { return m_closeCode; }

private:
    // Declared before the stream, which works on it and has to be destroyed first.
    asio::io_context m_ioc;
    websocket::stream<beast::tcp_stream> m_ws;
    Key m_key{};
    bool m_closed = false;
    int m_closeCode = 0;
};

// ---- Fixture

GamePlayer Returning(std::int64_t roleId) {
    // The expected numbers of many tests below are worked out from this record, for instance 5000
    // gold less 900 for ten excavations. Changing a value here changes those strings too.
    GamePlayer p;
    p.roleId = roleId;
    p.role.Name = "Bo";
    p.role.Gold = 5000;
    p.role.Exp = 40;
    p.role.Level = 1;
    p.role.Guide = 6;
    // One idle hour at 2400 gold a day gives 100. Together with the 120 of LastLevelGold that
    // makes the 220 expected by the idle income tests.
    p.role.LastSettleTimestamp = kNow - 3600;
    p.role.LastLevelGold = 120;
    p.role.DailyAdVideoPlayedTimes = 1;
    // Each entry is id, pieces and star: one relic with pieces to spend, one at five stars and one
    // without pieces, which covers a promotion and two of its refusals.
    p.relics = {{2101, 3, 1}, {3101, 1, 5}, {5301, 0, 2}};
    // Each entry is id, progress and state. State 0 is still open, 1 is finished with the reward
    // waiting, and 2 is looted.
    p.dailyTasks = {{1, 0, 0}, {2, 10, 1}, {3, 2, 0}};
    p.majorTasks = {{101, 0, 0}, {102, 5, 0}, {103, 0, 0}};
    // Only mail 7 has attachments, so looting all mails changes this one and leaves mail 8 out of
    // the reply.
    p.mails = {{7, 0, 1, {{1, 300}, {2101, 2}}, kNow + 1000}, {8, 2, 1, {}, kNow + 1000}};
    // One above the highest mail id in use.
    p.nextMailId = 9;
    return p;
}

// Each test starts the server itself, because players and rules go into the options before it is
// built. Most tests then log a client in with LoggedIn and check requests with Exchange, which
// also proves that nothing more was sent.
class GameServerTest : public ::testing::Test {
protected:
    GameServerOptions Options() {
        GameServerOptions options;
        options.clockStart = kNow;
        return options;
    }

    void Start(GameServerOptions options) {
        m_server = std::make_unique<GameServer>(std::move(options));
        // Has to happen before a client logs in: the login of a role without a secret is answered
        // by closing the connection.
        m_server->Secrets().Set(kRole, kSecret);
    }
    void Start() { Start(Options()); }
    void StartWithReturningPlayer() {
        auto options = Options();
        options.players.push_back(Returning(kRole));
        Start(std::move(options));
    }

    // A client that has sent "_login" for kRole and switched to the secret;
    // the login answer is read and checked to have the id `answer`.
    std::unique_ptr<TestClient> LoggedIn(const std::string& answer) {
        auto client = std::make_unique<TestClient>(m_server->Port());
        // The login still goes out with the initial key, while its answer comes scrambled with the
        // secret. The key therefore changes between the send and the read, and in no other place.
        client->Send("_login  " + N(kRole));
        client->SetKey(kSecret);
        // A wrong answer fails the test but does not end it, and the client is returned all the
        // same.
        EXPECT_EQ(client->Read().id, answer);
        return client;
    }

    void Expect(TestClient& client, const std::string& id, const std::string& params) {
        Push push = client.Read();
        EXPECT_EQ(push.id, id);
        // The parameters are compared as text, so the order of the JSON fields and the spacing
        // count as well.
        EXPECT_EQ(push.params.value_or("<no params>"), params) << "of " << id;
    }

    // Sends `text` and checks that exactly `pushes` come back, in order: a
    // timestamp request afterwards must be answered next.
    void Exchange(TestClient& client, const std::string& text,
                  const std::vector<std::pair<std::string, std::string>>& pushes) {
        SCOPED_TRACE(text);
        client.Send(text);
        // With an empty list the request must have no answer at all.
        for (const auto& [id, params] : pushes) Expect(client, id, params);
        // This extra request is recorded by the server like any other. A test that counts
        // Requests() or Sent() after an Exchange has to include it.
        client.Send("cRequestServerTimestamp");
        EXPECT_EQ(client.Read().id, "sServerTimestamp") << "more pushes than expected";
    }

    std::string Timestamp(std::uint32_t t) const {
        // The date is the start of the UTC day. For kNow that is 1700000000 - 80000 = 1699920000.
        return R"({"time":)" + N(t) + R"(,"date":)" + N(t - t % 86400) + "}";
    }

    std::unique_ptr<GameServer> m_server;
};

// ---- Login

TEST_F(GameServerTest, NewPlayerLogsInCreatesRoleAndLoadsEverything) {
    Start();
    auto client = LoggedIn("sNoUser");
    // The space at the end gives an empty password, which the reply repeats.
    client->Send("cCreateAccount Ann ");
    Expect(*client, "sCreateAccount", R"({"nickName":"Ann","password":"","result":0})");
    // One request brings six pushes in a fixed order. "sLoadFinish" comes last, after all the data
    // it reports on.
    client->Send("cLoadFinish");
    Expect(*client, "sServerTimestamp", Timestamp(kNow));
    Expect(*client, "sRoleData",
           R"({"roleData":{"Name":"Ann","Gold":1000,"Exp":0,"Level":1,"Guide":0,"LastSettleTimestamp":0,)"
           R"("ExtendFinishTimestamp":0,"ExtendLootStatus":0,"LastLevelGold":0,"DailyAdVideoPlayedTimes":0}})");
    // A field ending in "_json" holds JSON as a string, so an empty list is the text "[]" and
    // quotes inside it are escaped.
    Expect(*client, "sRelicData", R"({"relics_json":"[]"})");
    // The login task is finished by the login itself; the first two major tasks are offered.
    Expect(*client, "sTaskData",
           R"({"daily_tasks_json":"[{\"cfgId\":1,\"progress\":1,\"state\":1},{\"cfgId\":2,\"progress\":0,\"state\":0},)"
           R"({\"cfgId\":3,\"progress\":0,\"state\":0}]","major_tasks_json":"[{\"cfgId\":101,\"progress\":0,)"
           R"(\"state\":0},{\"cfgId\":102,\"progress\":0,\"state\":0}]"})");
    Expect(*client, "sMailData",
           R"({"mailList":[{"id":1,"mail_state":0,"conten":1,"attachment":"[{\"cfgId\":1,\"amount\":300},)"
           R"({\"cfgId\":2101,\"amount\":2}]","deadline":)" +
               N(kNow + 7 * 86400) + R"(}],"new_state":0})");
    Expect(*client, "sLoadFinish", R"({"result":0})");

    auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].text, "_login  10001");
    // The login was read before the key change, and the requests after it with the secret.
    EXPECT_FALSE(requests[0].secretKey);
    EXPECT_EQ(requests[1].text, "cCreateAccount Ann ");
    EXPECT_TRUE(requests[1].secretKey);
    EXPECT_EQ(requests[2].roleId, kRole);
    auto player = m_server->Player(kRole);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->role.Name, "Ann");
}

TEST_F(GameServerTest, LoginAnswerIsScrambledWithThePlayersSecretFromByteZero) {
    Start();
    TestClient client(m_server->Port());
    client.Send("_login  " + N(kRole));
    // The raw frame is read, so that the skipped byte 0 and both markers are compared as well.
    auto frame = client.ReadFrame();
    ASSERT_TRUE(frame);
    // The length has to be given because the text starts with a zero byte, where a plain C string
    // would end. The 12 bytes are 00, 0F, seven letters, 0F and two braces.
    const std::string plain = std::string("\x00\x0FsNoUser\x0F{}", 12);
    EXPECT_EQ(*frame, Xor(Bytes(plain.begin(), plain.end()), kSecret));
}

TEST_F(GameServerTest, NonAsciiNickNameIsSentAsJsonEscapes) {
    Start();
    auto client = LoggedIn("sNoUser");
    client->Send("cCreateAccount 张三 ");
    Expect(*client, "sCreateAccount", R"({"nickName":"\u5f20\u4e09","password":"","result":0})");
    EXPECT_EQ(m_server->Player(kRole)->role.Name, "张三");
}

TEST_F(GameServerTest, ReturningPlayerIsConfirmedWithItsBanStatus) {
    for (bool banned : {false, true}) {
        SCOPED_TRACE(banned);
        auto options = Options();
        options.players.push_back(Returning(kRole));
        options.players.back().banned = banned;
        // On the second pass this replaces the server of the first. The new one is built before
        // the old one is destroyed, so two exist for a moment.
        Start(std::move(options));
        auto client = std::make_unique<TestClient>(m_server->Port());
        client->Send("_login  " + N(kRole));
        client->SetKey(kSecret);
        Expect(*client, "sExistUser", banned ? R"({"nStatus":2})" : R"({"nStatus":0})");
    }
}

TEST_F(GameServerTest, TakenNickNameIsRefusedAndLoadingWithoutRoleIsADataError) {
    auto options = Options();
    // The name "Bo" belongs to another role. kRole has a secret but no player yet, so its login
    // still gives "sNoUser".
    options.players.push_back(Returning(kRole + 1));
    Start(std::move(options));
    auto client = LoggedIn("sNoUser");
    Exchange(*client, "cCreateAccount Bo ", {{"sCreateAccount", R"({"nickName":"Bo","password":"","result":1})"}});
    Exchange(*client, "cLoadFinish", {{"sLoadFinish", R"({"result":1})"}});
    // The refused creation must not leave a half-made player behind.
    EXPECT_FALSE(m_server->Player(kRole));
}

TEST_F(GameServerTest, LoginOfAPlayerWithoutSecretIsRefusedByClosing) {
    Start();
    TestClient client(m_server->Port());
    // Start() registers a secret for kRole alone, so role 777 has none.
    client.Send("_login  777");
    EXPECT_FALSE(client.ReadFrame());
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(client.CloseCode(), static_cast<int>(websocket::close_code::policy_error));
    auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].handled);
    // The close frame does not count as a sent push.
    EXPECT_TRUE(m_server->Sent().empty());
}

TEST_F(GameServerTest, SecretRecordedThroughTheRegistryHookIsUsed) {
    auto secrets = std::make_shared<peers::GameSecretRegistry>();
    auto options = Options();
    options.secrets = secrets;
    m_server = std::make_unique<GameServer>(std::move(options));
    // The secret is recorded after the server was built. The login below works only if the server
    // looks into the shared registry at that time and not into a copy from its start.
    secrets->Recorder()(42, kSecret);
    TestClient client(m_server->Port());
    client.Send("_login  42");
    client.SetKey(kSecret);
    Expect(client, "sNoUser", "{}");
}

// ---- Malformed requests

TEST_F(GameServerTest, MalformedRequestsAreDroppedAndTheConnectionCarriesOn) {
    Start();
    TestClient client(m_server->Port());
    client.Send("cExcavate 1");  // before "_login"
    client.Send("_login 10001");  // one space: no password argument
    client.Send("_login  " + N(kRole));
    client.SetKey(kSecret);
    ASSERT_EQ(client.Read().id, "sNoUser");
    client.Send("cCreateAccount Ann ");
    ASSERT_EQ(client.Read().id, "sCreateAccount");
    // Taken after both replies were read, so the count is settled before the malformed requests
    // follow.
    const std::size_t sentBefore = m_server->Sent().size();

    // The field announces 5 bytes and one follows.
    client.SendBytes({0x05, 0x00, 0x41});                 // length field too long
    client.SendBytes({0x07});                             // no length field
    client.SendBytes(RequestFrame("cLoadFinish", kZero), false);  // text frame (valid UTF-8)
    client.SendBytes(RequestFrame("cRequestTask", kZero));  // the old key after "_login"
    // The double space makes an empty first argument. The next two requests have an argument that
    // is not a number, and an argument where none belongs.
    client.Send("cExcavate  10");
    client.Send("cExcavate ten");
    client.Send("cLoadFinish ");
    client.Send("cNoSuchRequest 1");
    // Shows that the connection is still open and still uses the secret after eight dropped
    // requests in a row.
    Exchange(client, "cRequestServerTimestamp", {{"sServerTimestamp", Timestamp(kNow)}});

    auto requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 14u);
    // Requests 0 and 1 came before the valid login, 2 and 3 are the login and the account, and 4
    // to 11 are the eight malformed ones. The two timestamp requests of Exchange make up the total
    // of 14.
    for (std::size_t i : {0u, 1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(requests[i].handled);
        EXPECT_FALSE(requests[i].note.empty());
    }
    EXPECT_EQ(requests[0].note, "request before \"_login\"");
    EXPECT_EQ(requests[4].note, "length field says 5 bytes, payload has 1");
    EXPECT_EQ(requests[11].note, "unknown request id");
    // Only the two timestamp replies went out.
    EXPECT_EQ(m_server->Sent().size(), sentBefore + 2);
}

// ---- Excavation and promotion

TEST_F(GameServerTest, ExcavationChargesGoldAddsRelicsAndCountsTasks) {
    auto options = Options();
    // With these three rates at zero every roll falls through to rarity 2, the one pool that is
    // filled below.
    options.rules.goldenRate = options.rules.purpleRate = options.rules.blueRate = 0;
    options.rules.relicPool = {{2, {2101}}};  // every draw is relic 2101, owned already
    options.players.push_back(Returning(kRole));
    Start(std::move(options));
    auto client = LoggedIn("sExistUser");
    // Ten excavations cost 900, so 5000 becomes 4100. The new gold is pushed before the result,
    // and task 102 goes from 5 to 15.
    Exchange(*client, "cExcavate 10",
             {{"sGoldUpdate", R"({"currentGold":4100,"variance":-900})"},
              {"sExcavate", R"({"times":10,"relicResult":[2101,2101,2101,2101,2101,2101,2101,2101,2101,2101],"result":0})"},
              {"sTaskUpdate", R"({"taskCfgId":102,"taskStatus":0,"taskProgress":15})"}});
    auto player = m_server->Player(kRole);
    // 3 pieces owned before and 10 drawn.
    EXPECT_EQ(player->relics[0].amount, 13);
    EXPECT_EQ(player->role.Gold, 4100);
}

TEST_F(GameServerTest, ExcavationDrawsFollowTheSeedOfTheRole) {
    StartWithReturningPlayer();
    // The preview must leave the generator where it is, because the real request further down has
    // to draw the same ten relics.
    const auto preview = m_server->PreviewExcavate(kRole, 10);

    // The documented draw: rarity from one number (golden, purple, blue by
    // their percentages, green the rest), then a relic of that pool.
    const auto& rules = m_server->Rules();
    // The standard fixes the output of mt19937, so the test can repeat the draws. The role id is
    // part of the seed, which gives each role its own sequence.
    std::mt19937 gen(rules.seed + static_cast<std::uint32_t>(kRole));
    std::vector<int> expected;
    for (int i = 0; i < 10; ++i) {
        // Each draw takes two numbers, first for the rarity and then for the place in the pool.
        // Another order, or a number more or less, would shift all draws after it.
        const auto roll = gen() % 100;
        // The limits are running sums of the percentages: 5, then 5 + 15 = 20, then 20 + 30 = 50.
        // A roll of 17 gives rarity 4 and a roll of 50 gives rarity 2.
        const int rarity = roll < 5 ? 5 : roll < 20 ? 4 : roll < 50 ? 3 : 2;
        const auto& pool = rules.relicPool.at(rarity);
        expected.push_back(pool[gen() % pool.size()]);
    }
    EXPECT_EQ(preview, expected);

    auto client = LoggedIn("sExistUser");
    client->Send("cExcavate 10");
    Push push;
    do push = client->Read();
    while (push.id != "sExcavate" && push.id != "<none>");
    auto reply = nlohmann::json::parse(push.params.value_or("{}"));
    EXPECT_EQ(reply["relicResult"].get<std::vector<int>>(), expected);
    EXPECT_NE(m_server->PreviewExcavate(kRole, 10), expected);  // the generator moved on
}

TEST_F(GameServerTest, ExcavationRefusals) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // A count of 3 is refused although the player could pay, and the reply repeats the count with
    // an empty list.
    Exchange(*client, "cExcavate 3", {{"sExcavate", R"({"times":3,"relicResult":[],"result":1})"}});
    // Too little for a single excavation. The refused request must not take any of it.
    m_server->EditPlayer(kRole, [](GamePlayer& p) { p.role.Gold = 99; });
    Exchange(*client, "cExcavate 1", {{"sExcavate", R"({"times":1,"relicResult":[],"result":2})"}});
    EXPECT_EQ(m_server->Player(kRole)->role.Gold, 99);
}

TEST_F(GameServerTest, PromotionSpendsPiecesAndRaisesFame) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // 2101: three pieces at star 1, two needed; green fame 1 -> 2.
    Exchange(*client, "cPromoteRelic 2101",
             {{"sExpUpdate", R"({"currentExp":41,"level":1})"},
              {"sPromoteRelic", R"({"result":0,"relicData":{"cfgId":2101,"amount":1,"star":2}})"}});
    // The last entry depends on the promotion above, which left one piece at star 2. The order of
    // the steps matters.
    const std::vector<std::pair<std::string, int>> refusals = {
        {"cPromoteRelic 4101", 2},  // not owned
        {"cPromoteRelic 3101", 4},  // five stars
        {"cPromoteRelic 5301", 3},  // no piece to spend
        {"cPromoteRelic 2101", 3},  // one piece left, four needed at star 2
    };
    for (const auto& [text, result] : refusals)
        Exchange(*client, text, {{"sPromoteRelic", R"({"result":)" + N(result) + "}"}});
    // 40 and the one point of the successful promotion; the refusals add none.
    EXPECT_EQ(m_server->Player(kRole)->role.Exp, 41);
}

// ---- Hall extension and idle income

TEST_F(GameServerTest, HallExtensionStartsRunsOutAndIsLooted) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // Idle gold at level 1 so far: 120 + 2400 * 3600 / 86400 = 220, kept at the level change.
    client->Send("cExtend");
    Expect(*client, "sExtend",
           R"({"result":0,"extendFinishTimestamp":)" + N(kNow + 600) +
               R"(,"extendLootStatus":0,"level":2,"lastLevelGold":220})");
    // The gold of the idle hour has moved into LastLevelGold, so the settle time is set to now.
    // Otherwise the same hour would be paid a second time.
    Push role = client->Read();
    EXPECT_EQ(role.id, "sRoleData");
    auto record = nlohmann::json::parse(role.params.value_or("{}"))["roleData"];
    EXPECT_EQ(record["Level"], 2);
    EXPECT_EQ(record["LastSettleTimestamp"], kNow);
    Expect(*client, "sTaskUpdate", R"({"taskCfgId":101,"taskStatus":1,"taskProgress":2})");

    // Looting gives result 2 while the extension is running and result 3 once the reward has been
    // taken, as the last request shows.
    Exchange(*client, "cExtendLoot", {{"sExtendLoot", R"({"result":2})"}});
    // Reaches the finish time exactly. The step itself causes the two pushes read next, without
    // any request from the client.
    m_server->AdvanceClock(600);
    Expect(*client, "sExtendLootStatusUpdate",
           R"({"extendLootStatus":1,"extendFinishTimestamp":)" + N(kNow + 600) + R"(,"isTaskLoot":false})");
    Expect(*client, "sServerTimestamp", Timestamp(kNow + 600));
    Exchange(*client, "cExtendLoot",
             {{"sGoldUpdate", R"({"currentGold":5500,"variance":500})"},
              {"sExtendLoot", R"({"result":0,"extendLootStatus":3})"}});
    Exchange(*client, "cExtendLoot", {{"sExtendLoot", R"({"result":3})"}});
}

TEST_F(GameServerTest, RunningExtensionIsFinishedForGold) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    client->Send("cExtend");
    // These have to be read first, or the Exchange below would take them for its own answers.
    for (int i = 0; i < 3; ++i) client->Read();  // sExtend, sRoleData, sTaskUpdate
    // With false the clock step pushes no timestamp, which Exchange would otherwise read as its
    // first answer. Since 600 - 61 = 539 is no whole number of minutes, the price shows that a
    // started minute is charged in full.
    m_server->AdvanceClock(61, false);
    // 539 seconds left: 9 started minutes at 10 gold.
    Exchange(*client, "cExtendImmediately",
             {{"sGoldUpdate", R"({"currentGold":4910,"variance":-90})"},
              {"sExtendImmediately", R"({"result":0,"extendFinishTimestamp":)" + N(kNow + 61) +
                                         R"(,"extendLootStatus":1})"}});
    // The extension is over and its reward is waiting, so nothing is left to speed up and no gold
    // is taken.
    Exchange(*client, "cExtendImmediately", {{"sExtendImmediately", R"({"result":3})"}});
}

TEST_F(GameServerTest, ExtensionRefusals) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    struct Case {
        const char* what;
        std::function<void(GamePlayer&)> edit;
        int result;
    };
    const std::vector<Case> cases = {
        {"not enough fame", [](GamePlayer& p) { p.role.Exp = 9; }, 3},
        {"highest level", [](GamePlayer& p) { p.role.Level = 4; }, 2},
        {"reward waiting", [](GamePlayer& p) { p.role.ExtendLootStatus = 1; }, 4},
        {"running", [](GamePlayer& p) { p.role.ExtendFinishTimestamp = kNow + 10; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server->EditPlayer(kRole, [&](GamePlayer& p) {
            // Every case starts from a fresh role record, so the change made for one case does not
            // reach the next.
            p.role = Returning(kRole).role;
            c.edit(p);
        });
        Exchange(*client, "cExtend", {{"sExtend", R"({"result":)" + N(c.result) + "}"}});
    }
}

TEST_F(GameServerTest, IdleIncomeSettlementIsCappedAtTwelveHours) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // 5000 + 220. LastLevelGold is paid out along with the idle hour and goes back to 0.
    Exchange(*client, "cSettleAFK",
             {{"sGoldUpdate", R"({"currentGold":5220,"variance":220})"},
              {"sSettleAFK", R"({"result":0,"lastSettleTimestamp":)" + N(kNow) + R"(,"lastLevelGold":0})"}});
    // The clock has not moved since the last settlement, so there is nothing to pay.
    Exchange(*client, "cSettleAFK", {{"sSettleAFK", R"({"result":2})"}});
    // Longer than the 43200 seconds that are paid: 2400 * 43200 / 86400 = 1200, whereas the full
    // 50000 seconds would give 1388.
    m_server->AdvanceClock(50000, false);
    // 2400 a day over twelve hours.
    Exchange(*client, "cSettleAFK",
             {{"sGoldUpdate", R"({"currentGold":6420,"variance":1200})"},
              {"sSettleAFK", R"({"result":0,"lastSettleTimestamp":)" + N(kNow + 50000) + R"(,"lastLevelGold":0})"}});
    // Never settled: the fixed first gold.
    m_server->EditPlayer(kRole, [](GamePlayer& p) { p.role.LastSettleTimestamp = 0; });
    // A settle time of 0 must not count as a very long idle time, which would give the capped 1200
    // again. The reply shows 6420 + 500 instead.
    Exchange(*client, "cSettleAFK",
             {{"sGoldUpdate", R"({"currentGold":6920,"variance":500})"},
              {"sSettleAFK", R"({"result":0,"lastSettleTimestamp":)" + N(kNow + 50000) + R"(,"lastLevelGold":0})"}});
}

// ---- Tasks and mail

TEST_F(GameServerTest, TaskRewardsAndTheirRefusals) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // Task 2 is the one in state 1, finished and not yet looted.
    Exchange(*client, "cTaskLoot 2",
             {{"sGoldUpdate", R"({"currentGold":5200,"variance":200})"},
              {"sTaskLoot", R"({"taskCfgId":2,"result":0,"taskStatus":2})"}});
    // The result tells why nothing was paid: 3 for a reward already taken, 2 for an unfinished
    // task, 1 for an unknown one. An unknown task is reported with status 0.
    Exchange(*client, "cTaskLoot 2", {{"sTaskLoot", R"({"taskCfgId":2,"result":3,"taskStatus":2})"}});
    Exchange(*client, "cTaskLoot 3", {{"sTaskLoot", R"({"taskCfgId":3,"result":2,"taskStatus":0})"}});
    Exchange(*client, "cTaskLoot 999", {{"sTaskLoot", R"({"taskCfgId":999,"result":1,"taskStatus":0})"}});

    // The third advert finishes the advert task, whose reward cuts a running extension.
    Exchange(*client, "cRewardAdCompleted", {{"sTaskUpdate", R"({"taskCfgId":3,"taskStatus":1,"taskProgress":3})"}});
    // The reward takes 300 seconds off, from kNow + 1000 to kNow + 700. This task pays in time, so
    // no gold update comes with it.
    m_server->EditPlayer(kRole, [](GamePlayer& p) { p.role.ExtendFinishTimestamp = kNow + 1000; });
    Exchange(*client, "cTaskLoot 3",
             {{"sTaskLoot", R"({"taskCfgId":3,"result":0,"taskStatus":2})"},
              {"sExtendLootStatusUpdate",
               R"({"extendLootStatus":0,"extendFinishTimestamp":)" + N(kNow + 700) + R"(,"isTaskLoot":true})"}});

    // A looted major task makes room for the next one.
    m_server->EditPlayer(kRole, [](GamePlayer& p) { p.majorTasks[0].state = 1; });
    // Looting 101 changes the offered pair from 101 and 102 to 102 and 103, which is why the whole
    // task list is pushed again. Gold goes from 5200 to 5700.
    Exchange(*client, "cTaskLoot 101",
             {{"sGoldUpdate", R"({"currentGold":5700,"variance":500})"},
              {"sTaskLoot", R"({"taskCfgId":101,"result":0,"taskStatus":2})"},
              {"sTaskData",
               R"({"daily_tasks_json":"[{\"cfgId\":1,\"progress\":0,\"state\":0},{\"cfgId\":2,\"progress\":10,)"
               R"(\"state\":2},{\"cfgId\":3,\"progress\":3,\"state\":2}]","major_tasks_json":"[{\"cfgId\":102,)"
               R"(\"progress\":5,\"state\":0},{\"cfgId\":103,\"progress\":0,\"state\":0}]"})"}});
}

TEST_F(GameServerTest, MailAttachmentsOfAllMailsAreLootedOnce) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // The id -9 asks for all mails at once and is repeated in the reply. The attachment with cfgId
    // 1 is paid as gold, the one with 2101 as relic pieces.
    Exchange(*client, "cMailAttachmentLoot -9",
             {{"sGoldUpdate", R"({"currentGold":5300,"variance":300})"},
              {"sMailAttachmentLoot",
               R"({"result":0,"mailId":-9,"attachmentList":[{"cfgId":1,"amount":300},{"cfgId":2101,"amount":2}]})"},
              {"sMailData", R"({"mailList":[{"id":7,"mail_state":2,"conten":1,"attachment":"[{\"cfgId\":1,)"
                            R"(\"amount\":300},{\"cfgId\":2101,\"amount\":2}]","deadline":)" +
                                N(kNow + 1000) + R"(}],"new_state":2})"}});
    // Once looted, asking for all mails and asking for mail 7 both give result 3. An id that does
    // not exist gives 2.
    Exchange(*client, "cMailAttachmentLoot -9", {{"sMailAttachmentLoot", R"({"result":3,"mailId":-9,"attachmentList":[]})"}});
    Exchange(*client, "cMailAttachmentLoot 7", {{"sMailAttachmentLoot", R"({"result":3,"mailId":7,"attachmentList":[]})"}});
    Exchange(*client, "cMailAttachmentLoot 99", {{"sMailAttachmentLoot", R"({"result":2,"mailId":99,"attachmentList":[]})"}});
    // 3 pieces and the 2 from the mail. The repeated requests added nothing.
    EXPECT_EQ(m_server->Player(kRole)->relics[0].amount, 5);
}

TEST_F(GameServerTest, RequestsWithoutReplyChangeTheState) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    Exchange(*client, "cGuideUpdate 9", {});
    Exchange(*client, "cGMCommand add gold 5", {});
    EXPECT_EQ(m_server->Player(kRole)->role.Guide, 9);
    // Index 3 and not 2, because each Exchange adds its own timestamp request: login, guide
    // update, timestamp, command.
    EXPECT_EQ(m_server->RequestTexts()[3], "cGMCommand add gold 5");
}

// ---- Pushes on test demand

TEST_F(GameServerTest, PushesOnDemandReachTheClientScrambled) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    m_server->Push("sGoldUpdate", {{"currentGold", 7}, {"variance", 2}});
    // Without parameters the frame has no text as element 1, which is not the same as an empty
    // object.
    m_server->PushText("sNoUser", std::nullopt);
    // PushText sends its text unchanged, so a test can give the client parameters that do not
    // parse.
    m_server->PushText("sGoldUpdate", std::string("{not json"));
    m_server->Push("sNoSuchMessage", nlohmann::ordered_json::object());
    // The bytes are given in plain form and true has them scrambled, since the client gets exactly
    // these bytes back after applying the secret.
    m_server->PushRaw({0x00, 0x0F, 0x78, 0x01, 0x79}, true);
    m_server->PushTimestampFlood(40);

    Expect(*client, "sGoldUpdate", R"({"currentGold":7,"variance":2})");
    Push bare = client->Read();
    EXPECT_EQ(bare.id, "sNoUser");
    EXPECT_FALSE(bare.params);
    Expect(*client, "sGoldUpdate", "{not json");
    Expect(*client, "sNoSuchMessage", "{}");
    EXPECT_EQ(client->Read().plain, (Bytes{0x00, 0x0F, 0x78, 0x01, 0x79}));
    // The timestamps of the flood rise by one second each, so a lost or swapped push would be
    // noticed.
    for (std::uint32_t i = 0; i < 40; ++i) Expect(*client, "sServerTimestamp", Timestamp(kNow + i));
}

TEST_F(GameServerTest, ScriptedAnswerReplacesTheNextReply) {
    StartWithReturningPlayer();
    auto client = LoggedIn("sExistUser");
    // The scripted push stands in for the whole answer, so none of the usual data pushes come
    // before it. The second request below is answered by the normal loading again.
    m_server->Script({"cLoadFinish", {{"sLoadFinish", std::string(R"({"result":1})")}}, 1});
    Exchange(*client, "cLoadFinish", {{"sLoadFinish", R"({"result":1})"}});
    client->Send("cLoadFinish");
    Push push;
    do push = client->Read();
    while (push.id != "sLoadFinish" && push.id != "<none>");
    EXPECT_EQ(push.params.value_or(""), R"({"result":0})");
}

TEST_F(GameServerTest, ServerSideCloseEndsTheConnection) {
    Start();
    TestClient client(m_server->Port());
    // The handshake can be over for the client before the server has counted the connection. The
    // wait makes sure that there is one to close.
    ASSERT_TRUE(m_server->WaitForConnections(1));
    m_server->CloseConnections();
    EXPECT_FALSE(client.ReadFrame());
    EXPECT_EQ(client.CloseCode(), static_cast<int>(websocket::close_code::normal));
    // Waits until the server has dropped the connection as well.
    EXPECT_TRUE(m_server->WaitForConnections(0));
}

// ---- Rules from the game tables

class GameRulesTables : public ::testing::Test {
protected:
    // Runs before every test of this fixture and writes all five tables anew, so a table that one
    // test changed or removed is whole again for the next.
    void SetUp() override {
        m_folder = std::filesystem::path(engine::Application::persistentDataPath()) / "Tables";
        std::filesystem::create_directories(m_folder);
        // The rates come in two forms: row 5 is already a percentage, while rows 6 and 7 are
        // fractions, so that 0.15 becomes 15 in the rules.
        Write("constant", "id,param\n1,2000\n2,50\n3,10\n4,90\n5,4\n6,0.15\n7,0.35\n8,0.46\n"
                          "9,3\n10,5\n11,9\n12,17\n13,1\n14,2\n15,3\n16,4\n");
        // The thousands digit of the id picks the pool, so 3301 and 3201 share pool 3 in the order
        // of the file. The id 999 has no such digit and must not appear in any pool.
        Write("gem_info", "id,name,age,mask,size,belonging,source,des\n2101,碗,宋,釉,,,,\n3301,爵,商,铜,,,,\n"
                          "3201,蝉,汉,玉,,,,\n999,x,,,,,,\n");
        Write("gem_quality", "id,lv1,lv2,lv3,lv4,lv5\n2,1,2,3,4,5\n3,2,4,6,8,10\n");
        // The second level leaves need_sec empty, which has to load as 0 and not as an error.
        Write("level", "id,need_repu,need_sec,idle_reward,up_reward,title,appearance\n1,10,60,2400,500,401,1\n"
                       "2,0,,9600,2000,402,1\n");
        // The type column sorts the tasks: type 1 goes to the daily ones and type 3 to the major
        // ones.
        Write("task", "id,des,type,progress,button_des,gold,minuscd\n1,1,1,1,13,200,0\n101,4,3,20,11,0,600\n");
    }
    void Write(const std::string& name, const std::string& rows) {
        std::ofstream(m_folder / (name + ".csv"), std::ios::binary) << "names\r\ntypes\r\n" << rows;
    }
    std::filesystem::path m_folder;
};

TEST_F(GameRulesTables, TablesGiveTheServersNumbers) {
    auto rules = peers::LoadGameRules(m_folder.string());
    EXPECT_EQ(rules.initGold, 2000);
    EXPECT_EQ(rules.firstDungeonGold, 50);
    EXPECT_EQ(rules.singleExcavateCost, 10);
    EXPECT_EQ(rules.multipleExcavateCost, 90);
    EXPECT_EQ(rules.goldenRate, 4);
    EXPECT_EQ(rules.purpleRate, 15);
    EXPECT_EQ(rules.blueRate, 35);
    EXPECT_EQ(rules.promoteCost, (std::array<int, 4>{3, 5, 9, 17}));
    // Rows 13 to 16 belong to rarities 2 to 5, so rarity 5 gets the 4 of the last row.
    EXPECT_EQ(rules.overflowFame.at(5), 4);
    EXPECT_EQ(rules.relicPool, (std::map<int, std::vector<int>>{{2, {2101}}, {3, {3301, 3201}}}));
    // Index 4 is the column lv5, because the stars count from 1 and the array from 0.
    EXPECT_EQ(rules.qualityFame.at(3)[4], 10);
    ASSERT_EQ(rules.levels.size(), 2u);
    EXPECT_EQ(rules.levels.at(2).needSeconds, 0u);  // empty cell
    EXPECT_EQ(rules.levels.at(2).idlePerDay, 9600);
    ASSERT_EQ(rules.dailyTasks.size(), 1u);
    ASSERT_EQ(rules.majorTasks.size(), 1u);
    EXPECT_EQ(rules.majorTasks[0].minusCd, 600u);
    // None of the five tables describes mail, so this entry is there without one.
    EXPECT_EQ(rules.welcomeMails[0].attachments[1].cfgId, 2101);
}

TEST(GameRulesShipped, ShippedTablesLoadIntoRules) {
    auto rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
    // The shipped tables are checked by their shape, not by their numbers, so changing a price or
    // a reward does not break this test.
    EXPECT_EQ(rules.relicPool.size(), 4u);
    EXPECT_FALSE(rules.levels.empty());
    EXPECT_FALSE(rules.dailyTasks.empty());
    EXPECT_FALSE(rules.majorTasks.empty());
}

TEST_F(GameRulesTables, MalformedTableIsReportedByNameAndLine) {
    // Replaces one table and leaves the other four valid, so the error can only come from the word
    // "ten".
    Write("level", "id,need_repu,need_sec,idle_reward,up_reward,title,appearance\n1,ten,60,2400,500,401,1\n");
    try {
        peers::LoadGameRules(m_folder.string());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has to name the file, the line and the column, so that the broken cell can
        // be found from the text alone.
        EXPECT_STREQ(e.what(), "level.csv line 4: need_repu is not an integer");
    }
    std::filesystem::remove(m_folder / "task.csv");
    EXPECT_THROW(peers::LoadGameRules(m_folder.string()), std::runtime_error);
}

}  // namespace
