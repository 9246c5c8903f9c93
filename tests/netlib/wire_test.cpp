// The library against the independent peer in tests/support/netlib_peer.
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "netlib/Login.h"
#include "netlib/MsgEncryption.h"
#include "netlib/PingPlugins.h"
#include "support/netlib_peer/NetlibPeer.h"

using namespace SimpleNetCore;
using namespace SimpleNetManager;
using netlibpeer::NetlibPeer;
using nettest::ChatMsg;

namespace {

// Both ends must agree on the layers: the gzip and rc4 flags given here have to match those given
// to the NetlibPeer, as nothing in this struct negotiates them. The dispatcher is kept beside the
// client so that a test can register handlers on it before connecting.
struct PeerClient {
    explicit PeerClient(bool gzip, bool rc4, bool ping = false) {
        dispatcher = std::make_shared<MessageDispatcher>(false);
        auto cc = ClientConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(false),
                                                               std::make_shared<NetCustomSerializer>(), dispatcher);
        if (gzip) cc->SetMsgCompress("gzip");
        cc->SetIsEncryption(rc4);
        cc->EnablePing(ping);
        client = std::make_unique<NetworkClientManager>(cc);
        client->Start();
    }
    // Runs even when a failed ASSERT leaves the test early. Tests declare the peer first, so
    // reverse destruction stops the client while the peer still exists.
    ~PeerClient() { client->Stop(); }
    // Connecting finishes over later updates, so the wait keeps pumping Update in 16 ms steps and
    // returns false if the connection never comes up.
    bool Connect(int port) {
        client->Connect("127.0.0.1", port);
        return nettest::WaitFor([&] { return client->IsConnected(); }, [&] { client->Update(0.016f); });
    }
    std::shared_ptr<MessageDispatcher> dispatcher;
    std::unique_ptr<NetworkClientManager> client;
};

// The parameter is {gzip, rc4}, in that order; swapping the two would still compile.
class WireTest : public ::testing::TestWithParam<std::pair<bool, bool>> {};

TEST_P(WireTest, PeerDecodesTypeNameFieldsAndCounters) {
    auto [gzip, rc4] = GetParam();
    NetlibPeer peer({gzip, rc4});
    PeerClient pc(gzip, rc4);
    ASSERT_TRUE(pc.Connect(peer.Port()));
    for (int i = 0; i < 3; ++i) {
        ChatMsg m;
        m.text = "abc";
        m.number = 258 + i;
        ASSERT_TRUE(pc.client->Send(m));
    }
    ASSERT_TRUE(peer.WaitForMessages(3));
    auto got = peer.Received();
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].type, "ChatMsg");
        EXPECT_EQ(got[i].counter, i + 1);
        EXPECT_EQ(got[i].encrypted, rc4);
        EXPECT_EQ(got[i].compressed, gzip);
        // Expected field bytes: a four-byte big-endian length, the text without a terminator, then
        // the number as four big-endian bytes. For i = 2 the number is 260 = 0x0104, giving 0, 0,
        // 1, 4. Starting at 258 puts different values in the two low bytes, so a wrong byte order
        // shows.
        std::vector<uint8_t> want = {0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 1, uint8_t(2 + i)};
        EXPECT_EQ(got[i].fields, want);
    }
}

TEST_P(WireTest, ClientDecodesWhatThePeerSends) {
    auto [gzip, rc4] = GetParam();
    NetlibPeer peer({gzip, rc4});
    PeerClient pc(gzip, rc4);
    std::vector<ChatMsg> got;
    pc.dispatcher->RegisterMsgEvent<ChatMsg>(
        MessageHandlerDelegate::Bind(&got, [&](const NetMessageData& d) { got.push_back(d.GetMessage<ChatMsg>()); }));
    ASSERT_TRUE(pc.Connect(peer.Port()));
    // The client can see itself connected before the peer has registered its side, and the peer is
    // about to send first. The empty step is enough, as this condition depends on the peer alone.
    ASSERT_TRUE(nettest::WaitFor([&] { return peer.Connected(); }, [] {}));
    std::vector<uint8_t> fields;
    NetlibPeer::PutString(fields, "来自对端");
    // As a signed 32-bit value these bits are -2, so the check below also covers the sign.
    NetlibPeer::PutU32(fields, 0xFFFFFFFE);
    ASSERT_TRUE(peer.SendMessage("ChatMsg", fields));
    ASSERT_TRUE(nettest::WaitFor([&] { return got.size() == 1; }, [&] { pc.client->Update(0.016f); }));
    EXPECT_EQ(got[0].text, "来自对端");
    EXPECT_EQ(got[0].number, -2);
}

// All four on/off combinations, so each layer is tested alone, together with the other and absent.
INSTANTIATE_TEST_SUITE_P(Layers, WireTest,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false}, std::pair{false, true},
                                           std::pair{true, true}));

TEST(Wire, LoginThroughTheWholeStackGivesPlayerOrRefusal) {
    NetlibPeer peer({true, true, "100001", "123456", "p-77"});
    PeerClient pc(true, true);
    LoginController login;
    // The controller receives raw pointers, so pc must outlive it; declaring login after pc
    // ensures that.
    login.SetMessageManager(pc.dispatcher.get());
    login.SetNetworkClientManager(pc.client.get());
    login.OnInit();
    std::vector<Login2Client> replies;
    login.Onlogin.Add(&replies, [&](const Login2Client& m) { replies.push_back(m); });
    ASSERT_TRUE(pc.Connect(peer.Port()));

    // The refusal comes first, on the same connection as the later success, showing that a failed
    // attempt neither logs in nor blocks a retry. Replies accumulate, hence the waits for sizes 1
    // and then 2.
    login.LoginByAccount("100001", "wrong");
    ASSERT_TRUE(nettest::WaitFor([&] { return replies.size() == 1; }, [&] { pc.client->Update(0.016f); }));
    EXPECT_EQ(replies[0].code, 102u);
    EXPECT_FALSE(login.IsLogin());

    login.LoginByAccount("100001", "123456");
    ASSERT_TRUE(nettest::WaitFor([&] { return replies.size() == 2; }, [&] { pc.client->Update(0.016f); }));
    EXPECT_EQ(replies[1].code, 0u);
    EXPECT_EQ(replies[1].playerID.value_or(""), "p-77");
    EXPECT_EQ(replies[1].appData->serverAppName, "netlib-peer");
    EXPECT_TRUE(login.IsLogin());
    // Beyond the reply itself, a successful login must leave a player findable by the client's
    // session, with the server's AppData attached.
    auto player = pc.dispatcher->Players()->GetPlayer(pc.client->GetSession());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playerID, "p-77");
    ASSERT_NE(player->GetData<AppData>(), nullptr);
    EXPECT_EQ(player->GetData<AppData>()->bundleIdentifier, "test.netlib.peer");
    login.OnStop();
}

TEST(Wire, WrappedPasswordUnwrapsWithThePeersOwnCodec) {
    std::string w = PasswordWrap::Wrap("123456");
    ASSERT_GE(w.size(), 4u + 44 + 32);
    // With position 0, rfind can match only at the start, so this is a prefix test. Both prefixes
    // are accepted, and the shortest permitted value is 4 + 44 + 32 = 80 characters.
    EXPECT_TRUE(w.rfind("0044", 0) == 0 || w.rfind("0064", 0) == 0) << w;
    EXPECT_EQ(NetlibPeer::UnwrapPassword(w), NetlibPeer::PasswordDigest("123456"));
    EXPECT_EQ(PasswordWrap::Digest("123456"), NetlibPeer::PasswordDigest("123456"));
}

TEST(Wire, Rc4MatchesThePublishedCipherAndThePeer) {
    // The published test vector: key "Key", plaintext "Plaintext".
    std::vector<uint8_t> key = {'K', 'e', 'y'};
    std::vector<uint8_t> text = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    std::vector<uint8_t> want = {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3};
    EXPECT_EQ(MsgEncryptionRC4::Encrypt(key, text), want);
    std::vector<uint8_t> big(3000);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3. At 3000 bytes the input runs far
    // past RC4's 256-entry state, so index wrap-around is exercised too.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    // Despite its name, the key must be reproducible from the number, since the peer derives the
    // same one independently.
    auto k = MsgEncryptionRC4::GetRandomKey(16, 123456);
    EXPECT_EQ(k, NetlibPeer::KeyFor(123456));
    EXPECT_EQ(MsgEncryptionRC4::Encrypt(k, big), NetlibPeer::Rc4(k, big));
    EXPECT_EQ(MsgEncryptionRC4::Decrypt(k, MsgEncryptionRC4::Encrypt(k, big)), big);
}

TEST(Wire, PingIsEchoedAndMeasured) {
    NetlibPeer peer({false, false});
    PeerClient pc(false, false, true);
    // -1 means nothing measured yet. The wait below therefore accepts 0, a valid result on a fast
    // local connection.
    EXPECT_EQ(pc.client->Ping(), -1);
    ASSERT_TRUE(pc.Connect(peer.Port()));
    ASSERT_TRUE(nettest::WaitFor([&] { return pc.client->Ping() >= 0; }, [&] { pc.client->Update(0.016f); }, 5));
    EXPECT_GE(peer.PingsAnswered(), 1);
    EXPECT_LT(pc.client->Ping(), 1000);
}

}  // namespace
