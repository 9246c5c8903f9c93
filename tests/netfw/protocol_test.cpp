/*
 * Checks the binary message protocol: reading the schema text and the id table, encoding message
 * data into frames, and decoding a byte stream back into messages. Expected bytes are packed by
 * hand here, so an error in the encoder cannot hide behind the same error in the decoder. Both
 * tables must be read before frames are built or fed. Received bytes pass through a ring buffer
 * that joins split frames, and decoded messages leave through a callback into a recorder. Further
 * tests run this over a second thread and over a real TCP connection, and cover the byte array and
 * the release of message data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "NetfwFixture.h"
#include "netfw/NetworkManager.h"
#include "netfw/ProtocolNetworkService.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "support/peers/RawStreamPeer.h"

using nettest::Recorder;
using nettest::WaitUntil;

namespace {

// Messages ending in _s are used for building frames, those ending in _c for reading them. Item is
// used before its definition, and the field name flagbool contains a type name, so a parser that
// searches the line for "bool" or expects definitions first would be caught.
const char* kSchema =
    "message m_Login_s {\n"
    "  required string name = 1;\n"
    "  required int32 level = 2;\n"
    "  required int16 small = 3;\n"
    "  required int8 tiny = 4;\n"
    "  required bool ok = 5;\n"
    "  required double rate = 6;\n"
    "  repeated int32 ids = 7;\n"
    "  repeated string tags = 8;\n"
    "  repeated Item items = 9;\n"
    "  optional string skipped = 10;\n"
    "}\n"
    "message m_Login_c {\n"
    "  required string name = 1;\n"
    "  required int8 tiny = 2;\n"
    "  required double rate = 3;\n"
    "  required Item item = 4;\n"
    "  repeated int16 list = 5;\n"
    "}\n"
    "message Item {\n"
    "  required int32 id = 1;\n"
    "  required bool flagbool = 2;\n"
    "}\n"
    "message m_Ping_c {\n"
    "  required int32 n = 1;\n"
    "}\n"
    "message m_Ping_s {\n"
    "  required int32 n = 1;\n"
    "}\n";
// One "id,name" pair per line; the name has neither the m_ prefix nor the _s or _c ending of the
// schema.
const char* kMethods = "1234,Login\n7,Ping\n";

// Hand-written big-endian packers of the fixture messages.
struct Pack {
    std::string b;
    Pack& u8(int v) { b += char(v & 0xff); return *this; }
    // The high byte goes first, and the larger writers build on this one, so the byte order is
    // decided here alone.
    Pack& u16(int v) { return u8(v >> 8).u8(v); }
    Pack& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xffff)); }
    // The length prefix counts bytes, not characters: a Chinese character in UTF-8 takes three.
    Pack& str(const std::string& s) { u16(int(s.size())); b += s; return *this; }
    // Copies the bit pattern to an integer, so the output is big-endian whatever the machine's own
    // order.
    Pack& dbl(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        return u32(uint32_t(u >> 32)).u32(uint32_t(u));
    }
    Pack& raw(const std::string& s) { b += s; return *this; }
};
// The length field counts what follows it: one byte of id / 100, two bytes of id, and the body. A
// Ping body of 4 bytes gives a length of 7 and 9 bytes in total.
std::string Frame(int id, const std::string& body) {
    return Pack().u16(int(body.size() + 3)).u8(id / 100).u16(id).raw(body).b;
}
std::string PingFrame(int n) { return Frame(7, Pack().u32(uint32_t(n)).b); }

// A service with both tables loaded and its messages recorded, without any socket.
struct Proto {
    Recorder rec;
    ProtocolService svc;
    Proto() {
        svc.ReadProtocolInfo(kSchema);
        svc.ReadMethodInfo(kMethods);
        svc.m_messageCallBack = rec.MessageSink();
    }
    // Hands the bytes over as the socket would. Calls add to one stream, so a frame may be split
    // between two of them.
    void Feed(const std::string& s) {
        std::vector<uint8_t> v(s.begin(), s.end());
        int off = 0;
        svc.SpiltMessage(v, off, int(v.size()));
    }
};

}  // namespace

namespace {
using ProtocolSchema = nettest::NetfwFixture;
using ProtocolFrame = nettest::NetfwFixture;
using ProtocolReceive = nettest::NetfwFixture;
using ProtocolTransport = nettest::NetfwFixture;
using ByteArrayTest = nettest::NetfwFixture;
using ProtocolServiceTest = nettest::NetfwFixture;
}  // namespace

TEST_F(ProtocolSchema, FieldLinesAndKinds) {
    Proto p;
    const auto& login = p.svc.m_protocolInfo.at("m_Login_s");
    ASSERT_EQ(login.size(), 9u);  // the optional line is skipped
    EXPECT_EQ(login[0].name, "name");
    EXPECT_EQ(login[0].type, ProtocolNetworkService::TYPE_string);
    EXPECT_EQ(login[8].spl, ProtocolNetworkService::RT_repeated);
    EXPECT_EQ(login[8].type, ProtocolNetworkService::TYPE_custom);
    EXPECT_EQ(login[8].vp, "Item");
    // The type comes from the type word and not from the name, which also contains "bool".
    EXPECT_EQ(p.svc.m_protocolInfo.at("Item")[1].type, ProtocolNetworkService::TYPE_bool);  // "flagbool"
    EXPECT_EQ(p.svc.m_methodNameInfo.at(1234), "Login");
    // A number outside the known kinds gives a text instead of an exception.
    EXPECT_EQ(ProtocolNetworkService::GetFieldType(9), "Error");
    EXPECT_EQ(ProtocolNetworkService::GetRepeatType(1), "RT_repeated");
}

TEST_F(ProtocolSchema, RepeatedMessageKeepsTheFirstAndBadIdTablesFail) {
    testsupport::LogCapture log;
    ProtocolService s;
    s.ReadProtocolInfo("message A {\n  required int32 x = 1;\n}\nmessage A {\n  required string y = 1;\n}\n");
    // The second definition is logged and dropped, so x stays and y is not merged in.
    EXPECT_EQ(s.m_protocolInfo.at("A")[0].name, "x");
    EXPECT_TRUE(log.Contains("protocol 有重复的Key! :A"));
    // A repeated id, a repeated name and an id that is no number: unlike a repeated message, these
    // throw, since an ambiguous table could not map ids both ways.
    for (const char* bad : {"1,A\n1,B\n", "1,A\n2,A\n", "x,A\n"}) {
        ProtocolService t;
        EXPECT_THROW(t.ReadMethodInfo(bad), std::runtime_error) << bad;
    }
}

TEST_F(ProtocolFrame, EncodesEveryKindLikeTheHandPacker) {
    Proto p;
    // The text "300" is accepted for an int16 field, and -1 in an int8 field travels as the byte
    // 255.
    NetMessageData data = {{"name", "博"}, {"level", -2}, {"small", "300"}, {"tiny", -1}, {"ok", true},
                           {"rate", 1.5}, {"ids", {1, 2}}, {"tags", {"ab", "c"}},
                           {"items", {{{"id", 9}, {"flagbool", false}}}}};
    auto frame = p.svc.BuildFrame("Login", data);
    Pack body;
    body.str("博").u32(uint32_t(-2)).u16(300).u8(255).u8(1).dbl(1.5);
    // A list is a 16-bit item count, a 32-bit byte count and the items; two int32 make 8 bytes.
    body.u16(2).u32(8).u32(1).u32(2);
    // For texts the byte count covers the characters only, without the length prefixes: 2 + 1 = 3.
    body.u16(2).u32(3).str("ab").str("c");
    // For records it does include the 4-byte size in front of each one: 4 + 5 = 9, with 5 bytes
    // for the id and the flag.
    body.u16(1).u32(4 + 5).u32(5).u32(9).u8(0);
    EXPECT_EQ(std::string(frame.begin(), frame.end()), Frame(1234, body.b));
    EXPECT_EQ(frame[2], 12);  // id / 100
}

TEST_F(ProtocolFrame, MissingFieldsTravelAsTheirKindsZero) {
    Proto p;
    auto frame = p.svc.BuildFrame("Login", NetMessageData::object());
    Pack body;
    // In schema order: empty text, the four small fields, the double, then three lists with a
    // count of 0 and a byte count of 0. Fields carry no tags, so leaving one out would shift all
    // that follow it.
    body.u16(0).u32(0).u16(0).u8(0).u8(0).dbl(0).u16(0).u32(0).u16(0).u32(0).u16(0).u32(0);
    EXPECT_EQ(std::string(frame.begin(), frame.end()), Frame(1234, body.b));
}

TEST_F(ProtocolFrame, RefusedSends) {
    Proto p;
    struct Case {
        std::string mt;
        NetMessageData data;
        std::string starts;
    };
    // After the unknown type come a fraction for an int32, a text over the 65535 bytes its prefix
    // can count, a list of 30000 * 4 = 120000 bytes that overflows the frame's own length field,
    // and a double too large for single precision.
    const Case cases[] = {
        {"Nope", NetMessageData::object(), "ProtocolInfo NOT Exist ->m_Nope_s<-"},
        {"Login", {{"level", "1.5"}}, "ProtocolService GetSendByte Excepiton messageType is ->Login<-\nGetCustomTypeByte Excepiton CustomType is ->m_Login_s<-\nFieldName:->level<-\nFieldType:->TYPE_int32<-"},
        {"Login", {{"name", std::string(70000, 'n')}}, "ProtocolService GetSendByte Excepiton"},
        {"Login", {{"tags", std::vector<std::string>(30000, "ab")}}, "ProtocolService body of"},
        {"Login", {{"rate", 1e300}}, "ProtocolService GetSendByte Excepiton messageType is ->Login<-"},
    };
    for (const auto& c : cases) {
        std::string err = testsupport::ErrorOf([&] { p.svc.BuildFrame(c.mt, c.data); });
        // Compares the beginning only, since further detail may follow it.
        EXPECT_EQ(err.rfind(c.starts, 0), 0u) << err;
    }
    ProtocolService noId;
    // The schema is there but the id is not. An unknown type fails on the schema first, so this
    // second check needs its own service.
    noId.ReadProtocolInfo("message m_X_s {\n}\n");
    EXPECT_EQ(testsupport::ErrorOf([&] { noId.BuildFrame("X", NetMessageData::object()); }),
              "GetMethodIndex ERROR! NOT Find X");
}

TEST_F(ProtocolReceive, DecodesKindsAndEmptyRecords) {
    Proto p;
    Pack body;
    // The item has size 0, and the list holds two int16 in 4 bytes.
    body.str("名").u8(255).dbl(-1.2341).u32(0).u16(2).u32(4).u16(uint16_t(-3)).u16(7);
    p.Feed(Frame(1234, body.b));
    ASSERT_EQ(p.rec.Messages().size(), 1u);
    // A local copy, so that the reference taken from it below stays valid.
    const auto msgs = p.rec.Messages();
    const auto& d = msgs[0].m_data;
    EXPECT_EQ(d["name"], "名");
    // An int8 is read without a sign, so the byte 255 does not become -1.
    EXPECT_EQ(d["tiny"], 255);
    // The value is cut to three decimals towards the lower number: -1234.1 thousandths become
    // -1235, not -1234.
    EXPECT_DOUBLE_EQ(d["rate"].get<double>(), -1.235);
    // A record of size 0 gives an empty object; its fields are not filled with zeros.
    EXPECT_TRUE(d["item"].is_object() && d["item"].empty());
    EXPECT_EQ(d["list"], (NetMessageData{-3, 7}));
    EXPECT_EQ(p.rec.Messages()[0].m_MsgCode, 0);
}

TEST_F(ProtocolReceive, SplitsAndGroupsFramesAndSkipsBadOnes) {
    testsupport::LogCapture log;
    Proto p;
    // Id 999 is not in the table. Its length field still tells where the next frame starts, which
    // is how the third one is found.
    std::string three = PingFrame(1) + Frame(999, "zz") + PingFrame(3);
    // Three bytes hold the length field and one byte more, so nothing can be decoded yet.
    p.Feed(three.substr(0, 3));
    EXPECT_TRUE(p.rec.Messages().empty());
    p.Feed(three.substr(3));
    ASSERT_EQ(p.rec.Messages().size(), 2u);
    EXPECT_EQ(p.rec.Messages()[1].m_data["n"], 3);
    EXPECT_TRUE(log.Contains("没有找到消息号！ 999"));
    // The body has 2 bytes where n needs 4. The frame is well formed, so it is taken out of the
    // ring whole and the error names the field.
    p.Feed(Frame(7, "ab"));  // body shorter than its schema
    EXPECT_TRUE(log.Contains("AnalysisData Excepiton Data is ->Ping<-\nFieldName:->n<-"));
    EXPECT_EQ(p.svc.GetBufferLength(), 0);
}

TEST_F(ProtocolReceive, FramesWrapAroundTheRing) {
    // Whole frames move the read position until the next frame's length
    // field straddles the ring's end (only its second byte wraps), or the
    // frame's body does.
    auto frameOf = [](size_t total) { return Frame(7, Pack().u32(0).raw(std::string(total - 9, 'f')).b); };
    // With one byte left before the ring's end, the length field itself is split. With three left,
    // the length and the id / 100 byte fit and the rest wraps.
    for (size_t lead : {ProtocolNetworkService::c_ringSize - 1, ProtocolNetworkService::c_ringSize - 3}) {
        Proto p;
        const size_t F = 60000;
        size_t fed = 0;
        // Stops while at least 9 bytes are left, so the last frame can always be built; it is at
        // most 60008 bytes, which a 16-bit length still holds.
        while (lead - fed >= F + 9) {
            p.Feed(frameOf(F));
            fed += F;
        }
        p.Feed(frameOf(lead - fed));
        size_t before = p.rec.Messages().size();
        // This is the frame that wraps; losing or misplacing a byte at the seam would change n or
        // leave bytes in the ring.
        p.Feed(PingFrame(42));
        ASSERT_EQ(p.rec.Messages().size(), before + 1) << lead;
        EXPECT_EQ(p.rec.Messages().back().m_data["n"], 42);
        EXPECT_EQ(p.svc.GetBufferLength(), 0);
    }
}

TEST_F(ProtocolReceive, FramesFedOnTheSocketThreadArriveWholeAndInOrderOnTheMainThread) {
    // The socket's thread feeds frames of random sizes in random-sized pieces
    // (about four times the ring); the main thread takes each decoded frame
    // and reads the ring's fill while the feeding goes on.
    ProtocolService svc;
    svc.ReadProtocolInfo("message m_Blob_c {\n  required int32 seq = 1;\n  required string data = 2;\n}\n");
    svc.ReadMethodInfo("512,Blob\n");
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<NetWorkMessage> taken;
    bool fed = false;
    // Runs on the feeding thread, inside SpiltMessage, so the queue shared with the main thread
    // needs the lock.
    svc.m_messageCallBack = [&](const NetWorkMessage& m) {
        std::lock_guard<std::mutex> g(lock);
        taken.push_back(m);
        arrived.notify_one();
    };
    // The letters depend on both the frame number and the position, so a lost, shifted or swapped
    // piece shows in the comparison.
    auto dataOf = [](int seq, size_t n) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = char('a' + (seq + i) % 26);
        return s;
    };
    // A fixed seed keeps the sizes the same in each run.
    std::mt19937 rng(20240607);
    std::vector<size_t> sizes;
    std::string stream;
    for (size_t total = 0; total < 4 * ProtocolNetworkService::c_ringSize;) {
        // At most 60000 characters, which fits both the text's 16-bit prefix and the frame's
        // length field.
        sizes.push_back(rng() % 60001);
        stream += Frame(512, Pack().u32(uint32_t(sizes.size() - 1)).str(dataOf(int(sizes.size() - 1), sizes.back())).b);
        total = stream.size();
    }
    std::thread socket([&] {
        std::mt19937 cut(7);
        for (size_t at = 0; at < stream.size();) {
            // From 1 to 100000 bytes, so a piece may be part of a header or span several frames;
            // the last one is cut to what is left.
            const size_t n = std::min<size_t>(1 + cut() % 100000, stream.size() - at);
            std::vector<uint8_t> piece(stream.begin() + long(at), stream.begin() + long(at + n));
            int off = 0;
            svc.SpiltMessage(piece, off, int(n));
            at += n;
        }
        std::lock_guard<std::mutex> g(lock);
        // Set under the lock and after the last piece, so the main thread cannot take an early
        // pause for the end.
        fed = true;
        arrived.notify_one();
    });
    size_t next = 0;
    bool whole = true;
    for (;;) {
        std::deque<NetWorkMessage> batch;
        {
            std::unique_lock<std::mutex> g(lock);
            arrived.wait(g, [&] { return fed || !taken.empty(); });
            // The wait ended without messages, so fed must be true and nothing more will come.
            if (taken.empty()) break;
            // Takes the whole queue at once, so decoding goes on while the comparison below runs
            // without the lock.
            batch.swap(taken);
        }
        // Read while the other thread may be writing; the value can be old by now but must lie
        // within the ring's bounds.
        const int fill = svc.GetBufferLength();
        whole = whole && fill >= 0 && size_t(fill) < ProtocolNetworkService::c_ringSize;
        for (const auto& m : batch) {
            const int seq = m.m_data["seq"].get<int>();
            // The bound is tested before sizes[next] is read in the same condition, so a surplus
            // frame fails the test instead of reading past the vector.
            whole = whole && m.m_MessageType == "Blob" && seq == int(next) && next < sizes.size() &&
                    m.m_data["data"].get<std::string>() == dataOf(seq, sizes[next]);
            ++next;
        }
        if (!whole) break;
    }
    // Joins after a mismatch too, since the thread uses locals of this test. It cannot block,
    // because the callback does not wait for the main thread.
    socket.join();
    // The counter has already moved past the frame that failed, hence the minus one.
    EXPECT_TRUE(whole) << "frame " << next - 1 << " of " << sizes.size();
    EXPECT_EQ(next, sizes.size());
    EXPECT_EQ(svc.GetBufferLength(), 0);
}

TEST_F(ProtocolTransport, FramesOverTcpAndTheRingResetsOnReconnect) {
    peers::RawStreamPeer peer;
    auto net = std::make_shared<ProtocolService>();
    net->ReadProtocolInfo(kSchema);
    net->ReadMethodInfo(kMethods);
    Recorder rec;
    auto socket = std::make_shared<SocketService>();
    net->m_socketService = socket;
    // Captures a plain pointer, so the callback does not keep the service alive; the service has
    // to outlive the socket's use of it.
    socket->m_byteCallBack = [p = net.get()](const std::vector<uint8_t>& d, int& o, int n) { p->SpiltMessage(d, o, n); };
    net->m_messageCallBack = rec.MessageSink();
    net->SetIPAddress("127.0.0.1", peer.port());
    net->Connect();
    ASSERT_TRUE(WaitUntil([&] { return socket->isConnect.load(); }));
    net->SendMessage(std::string("Ping"), NetMessageData{{"n", 5}});
    // One Ping frame is 9 bytes; comparing earlier could see only part of it.
    ASSERT_TRUE(peer.WaitReceivedAtLeast(9));
    EXPECT_EQ(peer.Received(), PingFrame(5));
    peer.Send(PingFrame(1).substr(0, 4));  // cut off by the break
    // The break must come after these 4 bytes are in the ring, or the test would not show that
    // they are dropped.
    ASSERT_TRUE(WaitUntil([&] { return net->GetBufferLength() == 4; }));
    net->Connect();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Accepted() == 2 && peer.Connected(); }));
    // Without the reset, the old length of 7 would swallow the first 5 bytes of the next frame and
    // the stream would stay out of step.
    EXPECT_EQ(net->GetBufferLength(), 0);
    peer.Send(PingFrame(2));
    ASSERT_TRUE(WaitUntil([&] { return rec.Messages().size() == 1; }));
    EXPECT_EQ(rec.Messages()[0].m_data["n"], 2);
    net->Close();
}

TEST_F(ByteArrayTest, ReadsAndWrites) {
    ByteArray b;
    b.WriteInt8(-1);
    b.WriteShort(-2);
    b.WriteInt(70000);
    b.WriteString("");
    // Reading starts at the front whatever has been written, because reading and writing keep
    // separate positions. The int8 comes back unsigned, the int16 with its sign.
    EXPECT_EQ(b.ReadInt8(), 255);
    EXPECT_EQ(b.ReadInt16(), -2);
    EXPECT_EQ(b.ReadUInt(), 70000u);
    EXPECT_EQ(b.ReadUTFBytes(b.ReadUShort()), "");
    // At the end of the data a read throws instead of giving a zero.
    EXPECT_THROW(b.ReadByte(), std::out_of_range);
    b.clear();
    EXPECT_EQ(b.Length(), 0);
    // The read position goes back to 0 with the content; otherwise the next data would be read
    // from its middle.
    EXPECT_EQ(b.Postion, 0);
}

TEST_F(ProtocolServiceTest, InitWithoutItsResourcesFails) {
    ProtocolService s;
    EXPECT_ANY_THROW(s.Init());
    // Starts from no layer at all, so that the null below says something about the failed Init.
    NetworkManager::Dispose();
    EXPECT_ANY_THROW(NetworkManager::Init<ProtocolService>());
    EXPECT_EQ(NetworkManager::GetNetwork(), nullptr);  // the failed layer is not kept
}

namespace {
// Lists of six kinds, one of them with records that hold lists themselves. The closing field named
// after is read correctly only if the lists before it took exactly their own bytes.
const char* kListSchema =
    "message m_Lists_c {\n"
    "  repeated string names = 1;\n"
    "  repeated int32 ids = 2;\n"
    "  repeated int8 bytes = 3;\n"
    "  repeated bool flags = 4;\n"
    "  repeated double rates = 5;\n"
    "  repeated Box boxes = 6;\n"
    "  required int32 after = 7;\n"
    "}\n"
    "message Box {\n"
    "  required string label = 1;\n"
    "  repeated Item items = 2;\n"
    "}\n"
    "message Item {\n"
    "  required int32 id = 1;\n"
    "  required bool flagbool = 2;\n"
    "}\n"
    "message m_Ping_c {\n"
    "  required int32 n = 1;\n"
    "}\n";
}  // namespace

TEST_F(ProtocolReceive, DecodesEveryRepeatedKindAndNestedRecordLists) {
    ProtocolService svc;
    svc.ReadProtocolInfo(kListSchema);
    svc.ReadMethodInfo("300,Lists\n7,Ping\n");
    Recorder rec;
    svc.m_messageCallBack = rec.MessageSink();
    Pack item1, item2, box1, box2, body;
    item1.u32(uint32_t(-7)).u8(1);
    item2.u32(8).u8(0);
    // Each item is 5 bytes behind a 4-byte size, hence 2 * 9. The box is then 3 + 2 + 4 + 18 = 27
    // bytes long.
    box1.str("a").u16(2).u32(2 * 9).u32(5).raw(item1.b).u32(5).raw(item2.b);
    box2.str("").u16(0).u32(0);
    // The byte count is 3 + 0 + 1 = 4, again without the prefixes; an empty text still counts as
    // an item.
    body.u16(3).u32(4).str("博").str("").str("x");
    body.u16(2).u32(8).u32(uint32_t(-1)).u32(0x7fffffff);
    body.u16(2).u32(2).u8(0xff).u8(0);
    // The byte 2 also reads as true, not only 1.
    body.u16(3).u32(3).u8(2).u8(0).u8(1);
    // 2.0005 is cut to three decimals and comes back as 2.0.
    body.u16(1).u32(8).dbl(2.0005);
    // Three sizes of 4 bytes plus boxes of 27, 8 and 0 bytes make 47.
    body.u16(3).u32(4 + uint32_t(box1.b.size()) + 4 + uint32_t(box2.b.size()) + 4);
    body.u32(uint32_t(box1.b.size())).raw(box1.b).u32(uint32_t(box2.b.size())).raw(box2.b).u32(0);
    body.u32(99);
    std::string frame = Frame(300, body.b);
    std::vector<uint8_t> bytes(frame.begin(), frame.end());
    int off = 0;
    svc.SpiltMessage(bytes, off, int(bytes.size()));
    ASSERT_EQ(rec.Messages().size(), 1u);
    const NetMessageData want = {
        {"names", {"博", "", "x"}},
        {"ids", {-1, 2147483647}},
        {"bytes", {255, 0}},
        {"flags", {true, false, true}},
        {"rates", NetMessageData::array({2.0})},
        {"boxes",
         {{{"label", "a"}, {"items", {{{"id", -7}, {"flagbool", true}}, {{"id", 8}, {"flagbool", false}}}}},
          {{"label", ""}, {"items", NetMessageData::array()}},
          NetMessageData::object()}},
        {"after", 99},
    };
    // The third box had size 0 and is an empty object, while the second was sent with its fields
    // and keeps an empty label and list.
    EXPECT_EQ(rec.Messages()[0].m_data, want);
    EXPECT_EQ(rec.Messages()[0].m_data.dump(), want.dump());  // member order too
}

TEST_F(ProtocolReceive, CountsBeyondTheFrameFailThatFrameOnly) {
    // A peer's item count far past what its frame holds: the frame is logged
    // and dropped, the next one is read.
    struct Case {
        const char* name;
        std::string body;
        const char* field;
    };
    // Three cases claim 65535 items with bytes for only one; the last has a single text that
    // claims 9 bytes and holds 3. The empty lists in front are there to reach the field under
    // test.
    const Case cases[] = {
        {"ints", Pack().u16(0).u32(0).u16(0xffff).u32(0).u32(1).b, "ids"},
        {"strings", Pack().u16(0xffff).u32(0).str("ab").b, "names"},
        {"records", Pack().u16(0).u32(0).u16(0).u32(0).u16(0).u32(0).u16(0).u32(0).u16(0).u32(0).u16(0xffff).u32(0).u32(0).b,
         "boxes"},
        {"string past the end", Pack().u16(1).u32(9).u16(9).raw("abc").b, "names"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        ProtocolService svc;
        svc.ReadProtocolInfo(kListSchema);
        svc.ReadMethodInfo("300,Lists\n7,Ping\n");
        Recorder rec;
        svc.m_messageCallBack = rec.MessageSink();
        // The good frame comes directly behind the bad one in the same feed, so it is found only
        // if the failed frame is skipped by its own length.
        std::string all = Frame(300, c.body) + PingFrame(4);
        std::vector<uint8_t> bytes(all.begin(), all.end());
        int off = 0;
        svc.SpiltMessage(bytes, off, int(bytes.size()));
        ASSERT_EQ(rec.Messages().size(), 1u) << c.name;
        EXPECT_EQ(rec.Messages()[0].m_MessageType, "Ping") << c.name;
        // One error for the whole frame, not one for each missing item.
        ASSERT_EQ(log.Errors().size(), 1u) << c.name;
        const std::string e = log.Errors()[0];
        // The error names the list in which reading failed, which shows that the fields in front
        // of it were read properly.
        EXPECT_EQ(e.rfind(std::string("AnalysisData Excepiton Data is ->Lists<-\nFieldName:->") + c.field + "<-", 0), 0u)
            << e;
        EXPECT_NE(e.find("read past the end of the data"), std::string::npos) << e;
    }
}

TEST_F(ProtocolFrame, EncodedListsReadBackThroughTheSameSchema) {
    // One schema both ways: every repeated kind written from message data
    // reads back as the same data (doubles in single precision, cut to
    // three decimals; int8 as 0 to 255).
    const std::string fields =
        "  repeated string names = 1;\n  repeated int32 ids = 2;\n  repeated int16 smalls = 3;\n"
        "  repeated int8 bytes = 4;\n  repeated bool flags = 5;\n  repeated double rates = 6;\n"
        "  repeated Item items = 7;\n}\n";
    ProtocolService svc;
    // The shared text ends with the closing brace, so it completes both messages.
    svc.ReadProtocolInfo("message m_All_s {\n" + fields + "message m_All_c {\n" + fields +
                         "message Item {\n  required int32 id = 1;\n  required bool flagbool = 2;\n}\n");
    svc.ReadMethodInfo("4321,All\n");
    Recorder rec;
    svc.m_messageCallBack = rec.MessageSink();
    // The rates can be held exactly in single precision and have at most three decimals, so they
    // return unchanged. The text "12" is there to be turned into a number.
    NetMessageData in = {{"names", {"馆", "", "relic"}}, {"ids", {INT32_MIN, "12", 0}}, {"smalls", {-2, 300}},
                         {"bytes", {-1, 7}}, {"flags", {false, true}}, {"rates", {0.5, -1.25}},
                         {"items", {{{"id", 3}, {"flagbool", true}}, NetMessageData::object()}}};
    auto frame = svc.BuildFrame("All", in);
    int off = 0;
    svc.SpiltMessage(frame, off, int(frame.size()));
    ASSERT_EQ(rec.Messages().size(), 1u);
    // An empty record is written with zero fields, so it returns as id 0 and false and not as an
    // empty object.
    const NetMessageData want = {{"names", {"馆", "", "relic"}}, {"ids", {INT32_MIN, 12, 0}}, {"smalls", {-2, 300}},
                                 {"bytes", {255, 7}}, {"flags", {false, true}}, {"rates", {0.5, -1.25}},
                                 {"items", {{{"id", 3}, {"flagbool", true}}, {{"id", 0}, {"flagbool", false}}}}};
    EXPECT_EQ(rec.Messages()[0].m_data, want);
}

TEST_F(ByteArrayTest, WritesWholeFieldsBigEndian) {
    ByteArray b;
    b.WriteByte(9);
    b.WriteInt(-2);
    b.WriteShort(0x12345);  // low 16 bits
    b.WriteDouble(1.5);
    b.WriteString("馆");
    b.WriteBoolean(true);
    Pack want;
    want.u8(9).u32(uint32_t(-2)).u16(0x2345).dbl(1.5).str("馆").u8(1);
    EXPECT_EQ(std::string(b.Bytes.begin(), b.Bytes.end()), want.b);
    // One byte more than the 16-bit prefix can count.
    EXPECT_THROW(b.WriteString(std::string(65536, 'x')), std::length_error);
    // The size is checked before the prefix is written; a prefix left behind would spoil the
    // fields after it.
    EXPECT_EQ(b.Length(), int(want.b.size()));  // a refused text writes nothing
    // Reads follow the order of the writes, since the bytes carry no types.
    EXPECT_EQ(b.ReadByte(), 9);
    EXPECT_EQ(b.ReadInt32(), -2);
    EXPECT_EQ(b.ReadUShort(), 0x2345);
    EXPECT_EQ(b.ReadDouble(), 1.5);
}

TEST_F(ProtocolReceive, ReleasedMessageDataIsEmptiedAtEveryDepth) {
    // 200 levels of lists and records holding texts on the heap: the levels
    // past the release's own depth go to the library's teardown (a leak or a
    // double free shows under the sanitizers).
    const std::string text(40, 'r');
    NetMessageData deep = NetMessageData::object();
    NetMessageData* at = &deep;
    for (int i = 0; i < 200; ++i) {
        (*at)["list"] = NetMessageData::array({i, text, NetMessageData::object()});
        // Moves into the empty object at the end of the new list. The pointer stays valid because
        // only the innermost value grows after that.
        at = &(*at)["list"][2];
    }
    ReleaseMessageData(deep);
    // The value keeps its kind: an object ends as an empty object, a list as an empty list, and
    // neither becomes null.
    EXPECT_EQ(deep, NetMessageData::object());
    NetMessageData list = {1, {{"a", {2, text}}}, text};
    ReleaseMessageData(list);
    EXPECT_EQ(list, NetMessageData::array());
    NetMessageData scalar = text;
    ReleaseMessageData(scalar);
    // A plain value has nothing nested to release and is left as it was.
    EXPECT_EQ(scalar, text);
}
