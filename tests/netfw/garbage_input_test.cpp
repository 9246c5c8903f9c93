/*
 * Feeds junk bytes to the JSON layer and the binary layer and checks that each still delivers a
 * good message afterwards. Both tests draw from a generator with a fixed seed, so a failure
 * repeats with the same input. The good message comes last, and the callback records what got
 * through.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include <random>

#include "engine/Log.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/MsgCompressBase.h"
#include "netfw/ProtocolNetworkService.h"

namespace {
std::vector<uint8_t> Junk(std::mt19937& rng, size_t n, const std::string& alphabet) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(alphabet[rng() % alphabet.size()]);
    return v;
}
}  // namespace

namespace {
using GarbageInput = nettest::NetfwFixture;
}  // namespace

// Random bytes are logged and dropped; a well-formed message after them
// still arrives.
TEST_F(GarbageInput, JsonLayerSurvivesAndRecovers) {
    std::mt19937 rng(14);
    JsonNetworkService json;
    json.msgCompress = std::make_shared<MsgCompressGzip>();
    std::vector<std::string> types;
    json.m_messageCallBack = [&](const NetWorkMessage& m) { types.push_back(m.m_MessageType); };
    const std::string alphabet = "{}[]\":,&0123456789abcMT<FCP:AND>\\ \x80\xff";
    for (int i = 0; i < 3000; ++i) {
        auto chunk = Junk(rng, 1 + rng() % 200, alphabet);
        int off = 0;
        json.SpiltMessage(chunk, off, static_cast<int>(chunk.size()));
    }
    // The leading end character closes whatever piece the junk left in the buffer, so the message
    // starts a piece of its own. Messages the junk happened to form are cleared before the check.
    std::string tail = "&{\"MT\":\"Alive\"}&";
    std::vector<uint8_t> t(tail.begin(), tail.end());
    int off = 0;
    types.clear();
    json.SpiltMessage(t, off, static_cast<int>(t.size()));
    EXPECT_EQ(types, std::vector<std::string>{"Alive"});
}

TEST_F(GarbageInput, BinaryLayerSurvivesAndRecovers) {
    std::mt19937 rng(15);
    ProtocolService svc;
    svc.ReadProtocolInfo(
        "message m_A_c {\n  required string s = 1;\n  repeated R rs = 2;\n}\nmessage R {\n  repeated int32 v = 1;\n}\n"
        "message m_B_c {\n  required int32 n = 1;\n}\n");
    svc.ReadMethodInfo("1,A\n2,B\n");
    int delivered = 0;
    svc.m_messageCallBack = [&](const NetWorkMessage&) { ++delivered; };
    std::string all;
    for (int i = 0; i < 400; ++i) {
        // Well-framed frames with random bodies and ids.
        auto body = Junk(rng, rng() % 300, std::string("\x00\x01\x02\xff\x7f", 5));
        int id = 1 + static_cast<int>(rng() % 3);
        std::string f;
        // The two length bytes, high byte first, count the two zero bytes, the id and the body,
        // hence size + 3. A body of 4 bytes gives 7, as in the last frame below.
        f += char((body.size() + 3) >> 8);
        f += char((body.size() + 3) & 0xff);
        f += char(0);
        f += char(0);
        f += char(id);
        f.append(body.begin(), body.end());
        all += f;
    }
    all += std::string("\x00\x07\x00\x00\x02\x00\x00\x00\x2a", 9);  // B, n = 42
    std::vector<uint8_t> bytes(all.begin(), all.end());
    for (size_t at = 0; at < bytes.size(); at += 777) {
        std::vector<uint8_t> chunk(bytes.begin() + static_cast<long>(at),
                                   bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 777)));
        int off = 0;
        svc.SpiltMessage(chunk, off, static_cast<int>(chunk.size()));
    }
    // Random bodies may or may not parse, so the last frame is the one sure delivery. The empty
    // buffer shows that the frames were consumed to the end although the 777-byte cuts can fall
    // inside them.
    EXPECT_GE(delivered, 1);
    EXPECT_EQ(svc.GetBufferLength(), 0);
}
