/*
 * Checks how the JSON layer cuts a byte stream into messages at '&', undoes escapes and
 * compression, follows the message counter and frames what it sends. Bytes go in through
 * Layer::Feed and delivered messages are read from the Recorder; sent text is read from
 * KeepSocket, which takes the place of a real connection. Each test or table case builds its own
 * Layer, since buffer and counter live in the service and carry over from one Feed to the next.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "NetfwFixture.h"
#include "netfw/EncryptionService.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/MsgCompressBase.h"
#include "support/LogCapture.h"
#include "support/peers/FwJsonPeer.h"

using nettest::Recorder;

namespace {

// A transport that keeps what is sent (the layer's framing seen from below).
class KeepSocket : public SocketBase {
public:
    std::vector<std::string> sent;
    void Send(const std::vector<uint8_t>& b) override { sent.emplace_back(b.begin(), b.end()); }
    void Connect() override {}
    void Close() override {}
    void Update() override {}
};

// One service wired to a KeepSocket and a recorder. rec is declared before json and so destroyed
// after it, which keeps the callback's target alive as long as the service. Connect comes last,
// when socket, compression and callback are in place.
struct Layer {
    Recorder rec;
    JsonNetworkService json;
    std::shared_ptr<KeepSocket> socket = std::make_shared<KeepSocket>();
    explicit Layer(bool gzip = false) {
        json.m_socketService = socket;
        if (gzip) json.msgCompress = std::make_shared<MsgCompressGzip>();
        json.m_messageCallBack = rec.MessageSink();
        json.Connect();
    }
    void Feed(const std::string& chunk) {
        std::vector<uint8_t> bytes(chunk.begin(), chunk.end());
        bytes.insert(bytes.begin(), {'x', 'x'});  // an offset into the array
        // The size passed leaves out the two filler bytes, so the service has to read from offset
        // 2; reading from 0 would put "xx" before the message. The offset must be back at 0
        // afterwards.
        int offset = 2;
        json.SpiltMessage(bytes, offset, static_cast<int>(chunk.size()));
        EXPECT_EQ(offset, 0);
    }
};

std::string Msg(const std::string& mt, const std::string& extra = "") {
    return "{\"MT\":\"" + mt + "\"" + extra + "}";
}

}  // namespace

namespace {
using JsonNetworkServiceTest = nettest::NetfwFixture;
}  // namespace

TEST_F(JsonNetworkServiceTest, SplitsChunksAtTheEndCharacter) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::vector<std::string>> typesAfterEach;
    };
    // Each of these is 10 bytes long, so "one over two" first feeds {"MT" and gets nothing, then
    // :"A"}& completes it. The expected lists are cumulative, as the recorder keeps earlier
    // messages.
    const std::string a = Msg("A"), b = Msg("B");
    const Case cases[] = {
        {"two in one", {a + "&" + b + "&"}, {{"A", "B"}}},
        {"one over two", {a.substr(0, 5), a.substr(5) + "&"}, {{}, {"A"}}},
        {"A and half of B", {a + "&" + b.substr(0, 4), b.substr(4) + "&"}, {{"A"}, {"A", "B"}}},
        {"empty pieces skipped", {"&&" + a + "&&"}, {{"A"}}},
        {"end char alone", {a, "&"}, {{}, {"A"}}},
    };
    for (const auto& c : cases) {
        Layer l;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            l.Feed(c.chunks[i]);
            EXPECT_EQ(l.rec.Types(), c.typesAfterEach[i]) << c.name << " chunk " << i;
        }
        EXPECT_EQ(l.json.BufferedBytes(), 0u) << c.name;
    }
}

TEST_F(JsonNetworkServiceTest, AUtf8CharacterCutBetweenReadsStaysWhole) {
    Layer l;
    const std::string text = Msg("A", ",\"name\":\"博物馆\"") + "&";
    // The character takes three bytes, of which one lands in the first chunk and two in the
    // second, so the bytes have to be joined before they are read as text.
    const size_t cut = text.find("博") + 1;  // inside the character
    l.Feed(text.substr(0, cut));
    l.Feed(text.substr(cut));
    ASSERT_EQ(l.rec.Messages().size(), 1u);
    EXPECT_EQ(l.rec.Messages()[0].m_data["name"], "博物馆");
}

TEST_F(JsonNetworkServiceTest, EscapedEndCharacterArrivesAsAmpersand) {
    Layer l;
    l.Feed(Msg("A", ",\"v\":\"x<FCP:AND>y\"") + "&");
    ASSERT_EQ(l.rec.Messages().size(), 1u);
    EXPECT_EQ(l.rec.Messages()[0].m_data["v"], "x&y");
}

TEST_F(JsonNetworkServiceTest, SendEscapesAddsTypeAndEndsWithOneEndCharacter) {
    Layer l;
    NetMessageData data;
    data["Content"] = "{\"a\":\"1&2\"}";
    l.json.SendMessage(std::string("Buy2Server"), data);
    ASSERT_EQ(l.socket->sent.size(), 1u);
    EXPECT_EQ(l.socket->sent[0], "{\"Content\":\"{\\\"a\\\":\\\"1<FCP:AND>2\\\"}\",\"MT\":\"Buy2Server\"}&");
    // An "MT" already present is kept.
    NetMessageData own;
    own["MT"] = "Own";
    l.json.SendMessage(std::string("Other"), own);
    EXPECT_EQ(l.socket->sent[1], "{\"MT\":\"Own\"}&");
}

TEST_F(JsonNetworkServiceTest, MessageCounterRules) {
    testsupport::LogCapture log;
    Layer l;
    // 0 and 1 match the counter and move it to 2. The second 1 is below 2 and is dropped. 5 is
    // above, so the gap is logged, but the message is delivered and the counter becomes 6; 3 is
    // then dropped.
    for (int code : {0, 1, 1, 5, 3}) l.Feed(Msg("M" + std::to_string(code), ",\"MsgCode\":" + std::to_string(code)) + "&");
    EXPECT_EQ(l.rec.Types(), (std::vector<std::string>{"M0", "M1", "M5"}));
    EXPECT_EQ(l.json.m_msgCode, 6);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"MsgCode error currentCode 2 server code 1",
                                                      "MsgCode error currentCode 2 server code 5",
                                                      "MsgCode error currentCode 6 server code 3"}));
    // Without a counter: delivered, counter unchanged; a text of digits counts.
    l.Feed(Msg("Free") + "&" + Msg("T", ",\"MsgCode\":\"6\"") + "&");
    EXPECT_EQ(l.rec.Messages().back().m_MsgCode, 6);
    EXPECT_EQ(l.rec.Messages()[3].m_MsgCode, 0);
    EXPECT_EQ(l.json.m_msgCode, 7);
}

TEST_F(JsonNetworkServiceTest, CounterAtTheTopOfItsRangeDoesNotOverflow) {
    Layer l;
    l.Feed(Msg("Top", ",\"MsgCode\":2147483647") + "&");
    ASSERT_EQ(l.rec.Messages().size(), 1u);
    // One past the highest signed 32-bit value, so the counter needs a wider type. The repeated
    // code then lies below it and is dropped.
    EXPECT_EQ(l.json.m_msgCode, 2147483648LL);
    l.Feed(Msg("Again", ",\"MsgCode\":2147483647") + "&");  // repeated: dropped
    EXPECT_EQ(l.rec.Messages().size(), 1u);
}

TEST_F(JsonNetworkServiceTest, BadPiecesAreLoggedWithoutTheirTextAndTheNextGoesOn) {
    testsupport::LogCapture log;
    Layer l;
    // Five pieces fail: text that is no JSON, an array, an object without MT, a MsgCode that is
    // not digits, and an unclosed object. Each yields one error, and Good still arrives because
    // the split at & does not depend on parsing.
    l.Feed("not json&[1,2]&{\"x\":1}&" + Msg("T", ",\"MsgCode\":\"x1\"") + "&{\"secret\":\"pw\"&" + Msg("Good") + "&");
    EXPECT_EQ(l.rec.Types(), (std::vector<std::string>{"Good"}));
    ASSERT_EQ(log.Errors().size(), 5u);
    for (const auto& e : log.Errors()) {
        EXPECT_EQ(e.rfind("Message error ->", 0), 0u) << e;
        EXPECT_EQ(e.find("pw"), std::string::npos) << e;
    }
}

TEST_F(JsonNetworkServiceTest, ConnectResetsCounterAndBuffer) {
    Layer l;
    // Leaves the counter at 1 and half a message in the buffer. Without the reset, code 0 would be
    // dropped as too low and B would be joined to the half.
    l.Feed(Msg("A", ",\"MsgCode\":0") + "&{\"MT\":\"half");
    l.json.Connect();
    EXPECT_EQ(l.json.m_msgCode, 0);
    EXPECT_EQ(l.json.BufferedBytes(), 0u);
    l.Feed(Msg("B", ",\"MsgCode\":0") + "&");
    EXPECT_EQ(l.rec.Types(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(JsonNetworkServiceTest, OversizedUnfinishedMessageIsDroppedAndTheStreamRecovers) {
    testsupport::LogCapture log;
    Layer l;
    std::string big(1 << 20, 'a');
    // The <= adds one round, so the total fed exceeds the limit even when the limit is a multiple
    // of 1 MiB.
    for (size_t i = 0; i <= JsonNetworkService::c_maxMessageBytes / big.size(); ++i) l.Feed(big);
    EXPECT_LE(l.json.BufferedBytes(), JsonNetworkService::c_maxMessageBytes);
    // "tail&" is still the end of the dropped message and must not be delivered; the piece after
    // its & is the first good one.
    l.Feed("tail&" + Msg("After") + "&");
    EXPECT_EQ(l.rec.Types(), (std::vector<std::string>{"After"}));
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(JsonNetworkServiceTest, CompressionThresholdCountsUtf8Bytes) {
    Layer l(true);
    auto sendContent = [&](const std::string& content) {
        l.socket->sent.clear();
        l.json.SendMessage(std::string("T"), content);
        return l.socket->sent.at(0);
    };
    // Compression starts at 5120 bytes, and 5119 still goes out plain. Counted by characters, the
    // 1707-character text below would stay plain too.
    EXPECT_EQ(sendContent(std::string(5119, 'a')).substr(0, 6), "aaaaaa");
    EXPECT_EQ(sendContent(std::string(5120, 'a')).substr(0, 6), "04gzip");
    std::string chinese;
    for (int i = 0; i < 1707; ++i) chinese += "馆";  // 5121 bytes, 1707 characters
    EXPECT_EQ(sendContent(chinese).substr(0, 6), "04gzip");
}

TEST_F(JsonNetworkServiceTest, CompressedServerTextIsDecompressed) {
    Layer l(true);
    std::string body = Msg("Big", ",\"pad\":\"" + std::string(6000, 'z') + "\"");
    // The end character is added after compression, so the layer finds the end of the piece before
    // it unpacks it.
    l.Feed(peers::FwJsonPeer::GzipText(body) + "&");
    ASSERT_EQ(l.rec.Messages().size(), 1u);
    EXPECT_EQ(l.rec.Messages()[0].m_data["pad"].get<std::string>().size(), 6000u);
}

TEST_F(JsonNetworkServiceTest, AddedTypeIsWrittenAsAJsonStringAfterTheMembers) {
    Layer l;
    // An empty object gets no comma before MT. In the next type the quote is escaped by JSON rules
    // and the & by the layer's own.
    l.json.SendMessage(std::string("HB"), NetMessageData::object());
    l.json.SendMessage(std::string("Q\"馆&"), NetMessageData{{"a", 1}, {"b", "x"}});
    ASSERT_EQ(l.socket->sent.size(), 2u);
    EXPECT_EQ(l.socket->sent[0], "{\"MT\":\"HB\"}&");
    EXPECT_EQ(l.socket->sent[1], "{\"a\":1,\"b\":\"x\",\"MT\":\"Q\\\"馆<FCP:AND>\"}&");
    // Data that is no object is refused with the type in the log.
    testsupport::LogCapture log;
    l.json.SendMessage(std::string("Arr"), NetMessageData::array());
    EXPECT_EQ(l.socket->sent.size(), 2u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(" MT:Arr"), std::string::npos);
}

TEST_F(JsonNetworkServiceTest, PiecesInsideAChunkAndJoinedAcrossChunksArriveAlike) {
    // Each case: the chunks, and the "v" values delivered in order.
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> values;
    };
    auto m = [](const std::string& v) { return Msg("V", ",\"v\":\"" + v + "\""); };
    // Escapes are turned back after the split: c holds two in a row and still arrives as one
    // message with "&&", not cut into pieces.
    const std::string a = m("a<FCP:AND>b"), b = m("c"), c = m("<FCP:AND><FCP:AND>");
    const Case cases[] = {
        {"escaped inside one chunk", {a + "&" + b + "&"}, {"a&b", "c"}},
        {"escape cut between chunks", {a.substr(0, 12), a.substr(12) + "&" + c + "&"}, {"a&b", "&&"}},
        {"joined, then whole, then started", {a.substr(0, 3), a.substr(3) + "&" + b + "&" + c.substr(0, 5), c.substr(5) + "&"},
         {"a&b", "c", "&&"}},
        {"three chunks for one", {b.substr(0, 2), b.substr(2, 4), b.substr(6) + "&"}, {"c"}},
    };
    for (const auto& cs : cases) {
        Layer l;
        for (const auto& ch : cs.chunks) l.Feed(ch);
        std::vector<std::string> got;
        for (const auto& msg : l.rec.Messages()) got.push_back(msg.m_data["v"].get<std::string>());
        EXPECT_EQ(got, cs.values) << cs.name;
        EXPECT_EQ(l.json.BufferedBytes(), 0u) << cs.name;
    }
}
