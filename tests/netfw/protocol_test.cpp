#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "NetTestUtil.h"
#include "netfw/NetworkManager.h"
#include "netfw/ProtocolNetworkService.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "support/peers/RawStreamPeer.h"

using nettest::Recorder;
using nettest::WaitUntil;

namespace {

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
const char* kMethods = "1234,Login\n7,Ping\n";

// Hand-written big-endian packers of the fixture messages.
struct Pack {
    std::string b;
    Pack& u8(int v) { b += char(v & 0xff); return *this; }
    Pack& u16(int v) { return u8(v >> 8).u8(v); }
    Pack& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xffff)); }
    Pack& str(const std::string& s) { u16(int(s.size())); b += s; return *this; }
    Pack& dbl(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        return u32(uint32_t(u >> 32)).u32(uint32_t(u));
    }
    Pack& raw(const std::string& s) { b += s; return *this; }
};
std::string Frame(int id, const std::string& body) {
    return Pack().u16(int(body.size() + 3)).u8(id / 100).u16(id).raw(body).b;
}
std::string PingFrame(int n) { return Frame(7, Pack().u32(uint32_t(n)).b); }

struct Proto {
    Recorder rec;
    ProtocolService svc;
    Proto() {
        svc.ReadProtocolInfo(kSchema);
        svc.ReadMethodInfo(kMethods);
        svc.m_messageCallBack = rec.MessageSink();
    }
    void Feed(const std::string& s) {
        std::vector<uint8_t> v(s.begin(), s.end());
        int off = 0;
        svc.SpiltMessage(v, off, int(v.size()));
    }
};

}  // namespace

TEST(ProtocolSchema, FieldLinesAndKinds) {
    Proto p;
    const auto& login = p.svc.m_protocolInfo.at("m_Login_s");
    ASSERT_EQ(login.size(), 9u);  // the optional line is skipped
    EXPECT_EQ(login[0].name, "name");
    EXPECT_EQ(login[0].type, ProtocolNetworkService::TYPE_string);
    EXPECT_EQ(login[8].spl, ProtocolNetworkService::RT_repeated);
    EXPECT_EQ(login[8].type, ProtocolNetworkService::TYPE_custom);
    EXPECT_EQ(login[8].vp, "Item");
    EXPECT_EQ(p.svc.m_protocolInfo.at("Item")[1].type, ProtocolNetworkService::TYPE_bool);  // "flagbool"
    EXPECT_EQ(p.svc.m_methodNameInfo.at(1234), "Login");
    EXPECT_EQ(ProtocolNetworkService::GetFieldType(9), "Error");
    EXPECT_EQ(ProtocolNetworkService::GetRepeatType(1), "RT_repeated");
}

TEST(ProtocolSchema, RepeatedMessageKeepsTheFirstAndBadIdTablesFail) {
    testsupport::LogCapture log;
    ProtocolService s;
    s.ReadProtocolInfo("message A {\n  required int32 x = 1;\n}\nmessage A {\n  required string y = 1;\n}\n");
    EXPECT_EQ(s.m_protocolInfo.at("A")[0].name, "x");
    EXPECT_TRUE(log.Contains("protocol 有重复的Key! :A"));
    for (const char* bad : {"1,A\n1,B\n", "1,A\n2,A\n", "x,A\n"}) {
        ProtocolService t;
        EXPECT_THROW(t.ReadMethodInfo(bad), std::runtime_error) << bad;
    }
}

TEST(ProtocolFrame, EncodesEveryKindLikeTheHandPacker) {
    Proto p;
    NetMessageData data = {{"name", "博"}, {"level", -2}, {"small", "300"}, {"tiny", -1}, {"ok", true},
                           {"rate", 1.5}, {"ids", {1, 2}}, {"tags", {"ab", "c"}},
                           {"items", {{{"id", 9}, {"flagbool", false}}}}};
    auto frame = p.svc.BuildFrame("Login", data);
    Pack body;
    body.str("博").u32(uint32_t(-2)).u16(300).u8(255).u8(1).dbl(1.5);
    body.u16(2).u32(8).u32(1).u32(2);
    body.u16(2).u32(3).str("ab").str("c");
    body.u16(1).u32(4 + 5).u32(5).u32(9).u8(0);
    EXPECT_EQ(std::string(frame.begin(), frame.end()), Frame(1234, body.b));
    EXPECT_EQ(frame[2], 12);  // id / 100
}

TEST(ProtocolFrame, MissingFieldsTravelAsTheirKindsZero) {
    Proto p;
    auto frame = p.svc.BuildFrame("Login", NetMessageData::object());
    Pack body;
    body.u16(0).u32(0).u16(0).u8(0).u8(0).dbl(0).u16(0).u32(0).u16(0).u32(0).u16(0).u32(0);
    EXPECT_EQ(std::string(frame.begin(), frame.end()), Frame(1234, body.b));
}

TEST(ProtocolFrame, RefusedSends) {
    Proto p;
    struct Case {
        std::string mt;
        NetMessageData data;
        std::string starts;
    };
    const Case cases[] = {
        {"Nope", NetMessageData::object(), "ProtocolInfo NOT Exist ->m_Nope_s<-"},
        {"Login", {{"level", "1.5"}}, "ProtocolService GetSendByte Excepiton messageType is ->Login<-\nGetCustomTypeByte Excepiton CustomType is ->m_Login_s<-\nFieldName:->level<-\nFieldType:->TYPE_int32<-"},
        {"Login", {{"name", std::string(70000, 'n')}}, "ProtocolService GetSendByte Excepiton"},
        {"Login", {{"tags", std::vector<std::string>(30000, "ab")}}, "ProtocolService body of"},
        {"Login", {{"rate", 1e300}}, "ProtocolService GetSendByte Excepiton messageType is ->Login<-"},
    };
    for (const auto& c : cases) {
        std::string err = testsupport::ErrorOf([&] { p.svc.BuildFrame(c.mt, c.data); });
        EXPECT_EQ(err.rfind(c.starts, 0), 0u) << err;
    }
    ProtocolService noId;
    noId.ReadProtocolInfo("message m_X_s {\n}\n");
    EXPECT_EQ(testsupport::ErrorOf([&] { noId.BuildFrame("X", NetMessageData::object()); }),
              "GetMethodIndex ERROR! NOT Find X");
}

TEST(ProtocolReceive, DecodesKindsAndEmptyRecords) {
    Proto p;
    Pack body;
    body.str("名").u8(255).dbl(-1.2341).u32(0).u16(2).u32(4).u16(uint16_t(-3)).u16(7);
    p.Feed(Frame(1234, body.b));
    ASSERT_EQ(p.rec.Messages().size(), 1u);
    const auto msgs = p.rec.Messages();
    const auto& d = msgs[0].m_data;
    EXPECT_EQ(d["name"], "名");
    EXPECT_EQ(d["tiny"], 255);
    EXPECT_DOUBLE_EQ(d["rate"].get<double>(), -1.235);
    EXPECT_TRUE(d["item"].is_object() && d["item"].empty());
    EXPECT_EQ(d["list"], (NetMessageData{-3, 7}));
    EXPECT_EQ(p.rec.Messages()[0].m_MsgCode, 0);
}

TEST(ProtocolReceive, SplitsAndGroupsFramesAndSkipsBadOnes) {
    testsupport::LogCapture log;
    Proto p;
    std::string three = PingFrame(1) + Frame(999, "zz") + PingFrame(3);
    p.Feed(three.substr(0, 3));
    EXPECT_TRUE(p.rec.Messages().empty());
    p.Feed(three.substr(3));
    ASSERT_EQ(p.rec.Messages().size(), 2u);
    EXPECT_EQ(p.rec.Messages()[1].m_data["n"], 3);
    EXPECT_TRUE(log.Contains("没有找到消息号！ 999"));
    p.Feed(Frame(7, "ab"));  // body shorter than its schema
    EXPECT_TRUE(log.Contains("AnalysisData Excepiton Data is ->Ping<-\nFieldName:->n<-"));
    EXPECT_EQ(p.svc.GetBufferLength(), 0);
}

TEST(ProtocolReceive, FramesWrapAroundTheRing) {
    // Whole frames move the read position until the next frame's length
    // field straddles the ring's end (only its second byte wraps), or the
    // frame's body does.
    auto frameOf = [](size_t total) { return Frame(7, Pack().u32(0).raw(std::string(total - 9, 'f')).b); };
    for (size_t lead : {ProtocolNetworkService::c_ringSize - 1, ProtocolNetworkService::c_ringSize - 3}) {
        Proto p;
        const size_t F = 60000;
        size_t fed = 0;
        while (lead - fed >= F + 9) {
            p.Feed(frameOf(F));
            fed += F;
        }
        p.Feed(frameOf(lead - fed));
        size_t before = p.rec.Messages().size();
        p.Feed(PingFrame(42));
        ASSERT_EQ(p.rec.Messages().size(), before + 1) << lead;
        EXPECT_EQ(p.rec.Messages().back().m_data["n"], 42);
        EXPECT_EQ(p.svc.GetBufferLength(), 0);
    }
}

TEST(ProtocolTransport, FramesOverTcpAndTheRingResetsOnReconnect) {
    peers::RawStreamPeer peer;
    auto net = std::make_shared<ProtocolService>();
    net->ReadProtocolInfo(kSchema);
    net->ReadMethodInfo(kMethods);
    Recorder rec;
    auto socket = std::make_shared<SocketService>();
    net->m_socketService = socket;
    socket->m_byteCallBack = [p = net.get()](const std::vector<uint8_t>& d, int& o, int n) { p->SpiltMessage(d, o, n); };
    net->m_messageCallBack = rec.MessageSink();
    net->SetIPAddress("127.0.0.1", peer.port());
    net->Connect();
    ASSERT_TRUE(WaitUntil([&] { return socket->isConnect.load(); }));
    net->SendMessage(std::string("Ping"), NetMessageData{{"n", 5}});
    ASSERT_TRUE(peer.WaitReceivedAtLeast(9));
    EXPECT_EQ(peer.Received(), PingFrame(5));
    peer.Send(PingFrame(1).substr(0, 4));  // cut off by the break
    ASSERT_TRUE(WaitUntil([&] { return net->GetBufferLength() == 4; }));
    net->Connect();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Accepted() == 2 && peer.Connected(); }));
    EXPECT_EQ(net->GetBufferLength(), 0);
    peer.Send(PingFrame(2));
    ASSERT_TRUE(WaitUntil([&] { return rec.Messages().size() == 1; }));
    EXPECT_EQ(rec.Messages()[0].m_data["n"], 2);
    net->Close();
}

TEST(ByteArray, ReadsAndWrites) {
    ByteArray b;
    b.WriteInt8(-1);
    b.WriteShort(-2);
    b.WriteInt(70000);
    b.WriteString("");
    EXPECT_EQ(b.ReadInt8(), 255);
    EXPECT_EQ(b.ReadInt16(), -2);
    EXPECT_EQ(b.ReadUInt(), 70000u);
    EXPECT_EQ(b.ReadUTFBytes(b.ReadUShort()), "");
    EXPECT_THROW(b.ReadByte(), std::out_of_range);
    b.clear();
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Postion, 0);
}

TEST(ProtocolService, InitWithoutItsResourcesFails) {
    ProtocolService s;
    EXPECT_ANY_THROW(s.Init());
    NetworkManager::Dispose();
    EXPECT_ANY_THROW(NetworkManager::Init<ProtocolService>());
    EXPECT_EQ(NetworkManager::GetNetwork(), nullptr);  // the failed layer is not kept
}
