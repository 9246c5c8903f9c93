/*
 * Exercises the static NetworkManager against a local FwJsonPeer server, from Init through
 * SetServer and Connect to messages in both directions. What the connection receives or reports
 * waits in pending lists until Update, which the frame tick runs, empties them; many tests read
 * those lists without draining. Heartbeat, encryption, signing, compression and the choice of
 * transport are layered on the same path. The facade is shared static state, and encryption
 * settings are made before connecting.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"
#include "app/ApplicationManager.h"
#include "app/INetworkMessageSender.h"
#include "app/ScriptHelpers.h"
#include "app/Upward.h"
#include "netfw/EncryptionService.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/KCPService.h"
#include "netfw/MsgCompressBase.h"
#include "netfw/NetworkManager.h"
#include "support/LogCapture.h"
#include "support/peers/FwJsonPeer.h"

using nettest::WaitUntil;
using S = NetworkState;

namespace {

class Facade : public nettest::NetfwFixture {
protected:
    peers::FwJsonPeer peer;
    // Hides the fixture's method of the same name and fills in the peer; without an argument
    // nothing is compressed.
    void ConnectJson(std::shared_ptr<MsgCompressBase> compress = nullptr) {
        NetfwFixture::ConnectJson(peer, std::move(compress));
    }
    static std::vector<std::string> PendingTypes() {
        std::vector<std::string> out;
        for (const auto& m : NetworkManager::PendingMessages()) out.push_back(m.m_MessageType);
        return out;
    }
};

}  // namespace

TEST_F(Facade, BeforeInitNothingConnectsAndSendsOnlyLog) {
    testsupport::LogCapture log;
    EXPECT_FALSE(NetworkManager::IsConnect());
    NetworkManager::Connect();
    NetworkManager::DisConnect();
    NetworkManager::SendMessage(std::string("A2Server"), NetMessageData::object());
    // Of the three calls, SendMessage alone logs an error; Connect and DisConnect return quietly.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"socket 未连接！"});
    EXPECT_TRUE(NetworkManager::PendingStates().empty());
}

TEST_F(Facade, InitLogsProtocolAndConnectReportsStatesForTheNextFrame) {
    testsupport::LogCapture log;
    ConnectJson();
    EXPECT_TRUE(log.Contains("protocolType Tcp"));
    EXPECT_TRUE(log.Contains("Set IP=>127.0.0.1:" + std::to_string(peer.port())));
    EXPECT_EQ(NetworkManager::PendingStates(), (std::vector<S>{S::Connecting, S::Connected}));
    ApplicationManager::s_OnApplicationUpdate.Invoke();  // the frame tick drains both lists
    EXPECT_TRUE(NetworkManager::PendingStates().empty());
}

TEST_F(Facade, MessagesBothWaysInArrivalOrder) {
    ConnectJson();
    NetMessageData data;
    data["MT"] = "Login2Server";
    // An & ends each message on the wire, so one inside a value has to be escaped. The peer reads
    // it back unchanged, yet the raw piece has none.
    data["name"] = "a&b";
    NetworkManager::SendMessage(data);
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(peer.Messages()[0]["name"], "a&b");
    EXPECT_EQ(peer.RawPieces()[0].find('&'), std::string::npos);
    for (int i = 0; i < 3; ++i) peer.SendMessage({{"MT", "M" + std::to_string(i)}}, i);
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 3; }));
    EXPECT_EQ(PendingTypes(), (std::vector<std::string>{"M0", "M1", "M2"}));
    EXPECT_EQ(NetworkManager::PendingMessages()[2].m_MsgCode, 2);
    NetworkManager::Update();
    EXPECT_TRUE(NetworkManager::PendingMessages().empty());
}

TEST_F(Facade, SendWithoutTypeLogsAndSendsNothing) {
    testsupport::LogCapture log;
    // Connected first, so the error comes from the missing MT field and not from a closed socket.
    ConnectJson();
    NetworkManager::SendMessage(NetMessageData{{"x", 1}});
    EXPECT_TRUE(log.Contains("NetworkManager SendMessage Error ：消息没有加 MT 字段！"));
}

TEST_F(Facade, HeartBeatRepliesGoToTheirOwnList) {
    ConnectJson();
    NetworkManager::InitHeartBeat<HeartBeatBase>(3000);
    // Both messages arrive in one write and are split at the & signs. With a heartbeat object in
    // place HB goes to its own list, from which GetHeartBeatMessage takes one entry and returns
    // false once it is empty.
    peer.SendRaw("{\"MT\":\"HB\"}&{\"MT\":\"Other\"}&");
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
    EXPECT_EQ(PendingTypes(), std::vector<std::string>{"Other"});
    EXPECT_EQ(NetworkManager::PendingHeartBeats(), 1u);
    EXPECT_TRUE(NetworkManager::GetHeartBeatMessage());
    EXPECT_FALSE(NetworkManager::GetHeartBeatMessage());
}

TEST_F(Facade, WithoutHeartBeatObjectHeartBeatsAreOrdinaryMessages) {
    ConnectJson();
    peer.SendRaw("{\"MT\":\"HB\"}&");
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
}

TEST_F(Facade, HeartBeatSendsOnTheThirteenthTickAndTheServerEchoes) {
    ConnectJson();
    NetworkManager::InitHeartBeat<HeartBeatBase>(3000);
    auto& loop = NetworkManager::GetHeartBeat()->loop();
    // The ticks are called by hand instead of waiting. For an interval of 3000, twelve of them
    // send nothing and the thirteenth sends.
    for (int i = 0; i < 12; ++i) loop.SendTick();
    EXPECT_TRUE(peer.Texts().empty());
    loop.SendTick();
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(peer.Texts()[0], "{\"MT\":\"HB\"}");
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingHeartBeats() == 1; }));
}

TEST_F(Facade, WatchdogBreaksASilentConnectionAfterSevenSeconds) {
    testsupport::LogCapture log;
    peer.SetHeartBeat(peers::FwJsonPeer::HeartBeat::Silent);
    ConnectJson();
    NetworkManager::InitHeartBeat<HeartBeatBase>(3000);
    auto& loop = NetworkManager::GetHeartBeat()->loop();
    // Seven seconds over 28 ticks come to 250 ms each: 27 ticks leave the connection open and the
    // next one breaks it.
    for (int i = 0; i < 27; ++i) loop.WatchdogTick();
    EXPECT_TRUE(NetworkManager::IsConnect());
    loop.WatchdogTick();
    EXPECT_FALSE(NetworkManager::IsConnect());
    // The log is searched for the break line after the queued entries have been drained.
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("HeartBeat Break connect"));
    EXPECT_EQ(NetworkManager::PendingStates().back(), S::ConnectBreak);
}

TEST_F(Facade, RepliesKeepTheConnectionAndSeveralAreTakenInOneTick) {
    ConnectJson();
    NetworkManager::InitHeartBeat<HeartBeatBase>(3000);
    auto& loop = NetworkManager::GetHeartBeat()->loop();
    for (int round = 0; round < 5; ++round) {
        peer.SendRaw("{\"MT\":\"HB\"}&{\"MT\":\"HB\"}&");
        ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingHeartBeats() == 2; }));
        // Five rounds of twelve make 60 ticks, more than twice the 28 that break a silent
        // connection, so the replies must reset the timer. Each round also has to use up both
        // waiting replies.
        for (int i = 0; i < 12; ++i) loop.WatchdogTick();
        EXPECT_EQ(NetworkManager::PendingHeartBeats(), 0u);
    }
    EXPECT_TRUE(NetworkManager::IsConnect());
}

TEST_F(Facade, LateHeartBeatStillCounts) {
    peer.SetHeartBeat(peers::FwJsonPeer::HeartBeat::Late, 30);
    ConnectJson();
    NetworkManager::InitHeartBeat<HeartBeatBase>(3000);
    // Sent directly, without going through the timer ticks.
    NetworkManager::GetHeartBeat()->SendHeartBeatMessage();
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingHeartBeats() == 1; }));
}

TEST_F(Facade, HeartBeatIntervalSettings) {
    HeartBeatBase hb;
    // A negative interval falls back to 3000. The receive timer fits twice the interval plus 1000:
    // 7000 for 3000, and 3000 for 1000 after the reset below.
    hb.Init(-5);
    EXPECT_EQ(hb.HeatBeatSendSpaceTime(), 3000);
    EXPECT_EQ(hb.loop().m_receviceHeatBeatTimer, 7000);
    hb.HeatBeatSendSpaceTime(-1);
    EXPECT_EQ(hb.HeatBeatSendSpaceTime(), 3000);
    hb.HeatBeatSendSpaceTime(1000);
    EXPECT_EQ(hb.loop().m_sendHeatBeatTimer, 1000);
    hb.ResetReceviceTimer();
    EXPECT_EQ(hb.m_receviceHeatBeatTimer, 3000);
    EXPECT_EQ(hb.m_heatBeatSendSpaceTime, 1000);
}

TEST_F(Facade, EncryptedEnvelopeReachesTheServerAndHeartBeatsStayPlain) {
    EncryptionService::Init();
    EncryptionService::IsSecret(true);
    EncryptionService::SetPublicKey(peer.PublicKeyXml());
    ConnectJson();
    NetworkManager::SendMessage(NetMessageData{{"MT", "Pay2Server"}, {"amount", 6}});
    // Heartbeats skip encryption even while it is on, as the second raw piece shows.
    NetworkManager::SendMessage(std::string("HB"), NetMessageData::object());
    ASSERT_TRUE(peer.WaitTexts(2));
    auto raw = nlohmann::ordered_json::parse(peer.RawPieces()[0]);
    ASSERT_TRUE(raw.is_object());
    // ordered_json keeps the order on the wire, so this checks that securityKey is the first
    // member.
    EXPECT_EQ(raw.begin().key(), "securityKey");
    const std::string data = raw["securityData"];
    EXPECT_EQ(data.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(peer.Messages()[0]["amount"], 6);
    EXPECT_EQ(peer.RawPieces()[1], "{\"MT\":\"HB\"}");
}

TEST_F(Facade, FailedEncryptionSendsNothing) {
    testsupport::LogCapture log;
    EncryptionService::Init();
    EncryptionService::IsSecret(true);
    // A key without modulus or exponent makes encryption fail. The message is then dropped, not
    // sent in the clear.
    EncryptionService::SetPublicKey("<RSAKeyValue></RSAKeyValue>");
    ConnectJson();
    NetworkManager::SendMessage(NetMessageData{{"MT", "Pay2Server"}});
    // This heartbeat is a marker: it follows the failed message on the same connection, so its
    // arriving alone shows that the other was not sent.
    NetworkManager::SendMessage(std::string("HB"), NetMessageData::object());
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(peer.Texts(), std::vector<std::string>{"{\"MT\":\"HB\"}"});
    EXPECT_TRUE(log.Contains("Encrypt failed, message not sent"));
}

TEST_F(Facade, SignedServerTextsAreCheckedAndForgeriesDropped) {
    testsupport::LogCapture log;
    EncryptionService::Init();
    EncryptionService::IsSecret(true);
    EncryptionService::SetPublicKey(peer.PublicKeyXml());
    ConnectJson();
    peer.SetSign(true);
    peer.SendMessage({{"MT", "Signed"}});
    nlohmann::ordered_json forged;
    // The signature is genuine but belongs to another text, so checking it against msg fails.
    forged["sign"] = peer.Sign("{\"MT\":\"Other\"}");
    forged["msg"] = "{\"MT\":\"Forged\"}";
    peer.SendRaw(forged.dump() + "&");
    // Unsigned text still gets through because RequireSigned is not set here. Being last, it also
    // shows that the forged text has been dealt with by the time two messages wait.
    peer.SendRaw("{\"MT\":\"Unsigned\"}&");
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 2; }));
    EXPECT_EQ(PendingTypes(), (std::vector<std::string>{"Signed", "Unsigned"}));
    engine::Debug::DrainMainThreadQueue();
    bool refused = false;
    for (const auto& e : log.Errors()) refused |= e.find("签名验证失败") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(Facade, RequiredSignatureRefusesUnsignedTexts) {
    EncryptionService::Init();
    EncryptionService::IsSecret(true);
    EncryptionService::RequireSigned(true);
    EncryptionService::SetPublicKey(peer.PublicKeyXml());
    ConnectJson();
    peer.SendRaw("{\"MT\":\"Unsigned\"}&");
    peer.SetSign(true);
    // The signed message goes second, so its arrival shows that the unsigned one was already
    // handled.
    peer.SendMessage({{"MT", "Signed"}});
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
    EXPECT_EQ(PendingTypes(), std::vector<std::string>{"Signed"});
}

TEST_F(Facade, CompressedBothWays) {
    // Each side has its own switch: the client compresses through this object, the peer through
    // SetGzip.
    ConnectJson(std::make_shared<MsgCompressGzip>());
    peer.SetGzip(true);
    std::string pad(8000, 'p');
    NetworkManager::SendMessage(NetMessageData{{"MT", "Big2Server"}, {"pad", pad}});
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(peer.RawPieces()[0].substr(0, 6), "04gzip");
    EXPECT_EQ(peer.Messages()[0]["pad"], pad);
    peer.SendMessage({{"MT", "Big2Client"}, {"pad", pad}});
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
    EXPECT_EQ(NetworkManager::PendingMessages()[0].m_data["pad"], pad);
}

TEST_F(Facade, WritesCutAtEveryByteStillArriveWhole) {
    ConnectJson();
    std::string text = "{\"MT\":\"Cut\",\"v\":\"文物\"}&{\"MT\":\"Next\"}&";
    std::vector<size_t> cuts;
    // Cutting after every byte also splits the three-byte UTF-8 characters and separates a message
    // from its &, so the receiver has to keep partial data until the & arrives.
    for (size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
    peer.SendRaw(text, cuts);
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 2; }));
    EXPECT_EQ(NetworkManager::PendingMessages()[0].m_data["v"], "文物");
}

TEST_F(Facade, ByNameInitAndUnknownNames) {
    testsupport::LogCapture log;
    // An unknown layer name leaves no network object. The second Init names the message layer and
    // the transport.
    NetworkManager::Init("NoSuchLayer");
    EXPECT_EQ(NetworkManager::GetNetwork(), nullptr);
    NetworkManager::Init("JsonNetworkService", "KCPService");
    ASSERT_NE(NetworkManager::GetNetwork(), nullptr);
    EXPECT_NE(dynamic_cast<KCPService*>(NetworkManager::GetNetwork()->m_socketService.get()), nullptr);
}

TEST_F(Facade, SetDomainResolvesToIPv4) {
    testsupport::LogCapture log;
    NetworkManager::Init<JsonNetworkService>();
    NetworkManager::SetServer("localhost", peer.port());
    EXPECT_TRUE(log.Contains("解析域名：127.0.0.1"));
    EXPECT_EQ(NetworkManager::GetNetwork()->GetIPAddress().address, "127.0.0.1");
    // The invalid domain is reserved never to resolve, so the lookup fails and throws.
    EXPECT_THROW(NetworkManager::SetDomain("no-such-host.invalid", 1), std::runtime_error);
}

TEST_F(Facade, UdpTransportCarriesFramedMessages) {
    peers::FwJsonPeer udp(true);
    NetworkManager::Init<JsonNetworkService>(ProtocolType::Udp);
    NetworkManager::SetServer("127.0.0.1", udp.port());
    NetworkManager::Connect();
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::IsConnect(); }));
    // No heartbeat object exists, so the echoed HB comes back as an ordinary message.
    NetworkManager::SendMessage(std::string("HB"), NetMessageData::object());
    ASSERT_TRUE(udp.WaitTexts(1));
    ASSERT_TRUE(WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
}

TEST_F(Facade, ScriptHelperSendsThroughTheRegisteredFacade) {
    // The script helper reaches the facade through this registered interface pointer. It is
    // cleared at the end because the registration would outlive the test.
    RegisterUpward<INetworkMessageSender>(&NetworkManager::Sender());
    testsupport::LogCapture log;
    JsonLuaHelper::SendMessage(R"({"MT":"A2Server","x":1})");  // not connected yet
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"socket 未连接！"});
    ConnectJson();
    JsonLuaHelper::SendMessage(R"({"zeta":1,"MT":"Login2Server","alpha":"中文"})");
    JsonLuaHelper::SendMessage(R"({"x":1})");
    ASSERT_TRUE(peer.WaitTexts(1));
    EXPECT_EQ(peer.Messages()[0]["MT"], "Login2Server");
    EXPECT_EQ(peer.Messages()[0]["alpha"], "中文");
    // The script's member order reaches the wire.
    const std::string raw = peer.RawPieces()[0];
    // zeta was written before alpha, so a JSON type that sorts its keys would fail here.
    EXPECT_LT(raw.find("zeta"), raw.find("alpha"));
    EXPECT_TRUE(log.Contains("NetworkManager SendMessage Error ：消息没有加 MT 字段！"));
    RegisterUpward<INetworkMessageSender>(nullptr);
}
