// The standard stacks end to end on loopback: discovery, login, messages and a
// server restart survived through reconnect; and the two test behaviours.
#include <gtest/gtest.h>

#include <algorithm>

#include "NetTestUtil.h"
#include "engine/Engine.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "netlib/Login.h"
#include "netlib/NetDebug.h"
#include "netlib/NetFacades.h"
#include "netlib/ReflectJsonUtils.h"
#include "netlib/TestBehaviours.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using namespace SimpleNetManager;
using nettest::ChatMsg;

namespace {

// Despite its name it checks the password: anything but the digest of "secret" gives code 102 and
// leaves player untouched. Success is code 0 together with a player whose id is derived from the
// key, so u1 becomes id-u1.
struct AcceptAll : PlayerLoginHandlerBase {
    uint32_t LoginLogic(const Login2Server& msg, const std::shared_ptr<Session>& session,
                        std::shared_ptr<Player>& player) override {
        if (msg.password != PasswordWrap::Digest("secret")) return 102;
        player = std::make_shared<Player>(session);
        player->playerID = "id-" + msg.key;
        return 0;
    }
};

// Starting on port 0 lets the system choose a free port, which is read back and released. The
// tests need the number in advance because discovery, the client and the restarted server all have
// to use the same one.
int FreePort() {
    TcpFrameTransport t(true);
    t.Start(0);
    int p = t.LocalPort();
    t.Destroy();
    return p;
}

struct Facades : ::testing::Test {
    Facades() { NetClient::SetDiscoveryTarget({{"127.0.0.1", "255.0.0.0"}}, "127.0.0.1"); }
    // NetClient and NetServer are static, so anything left running would carry over into the next
    // test. The client stops first; with the server gone first it would see a lost connection and
    // begin to reconnect.
    ~Facades() override {
        NetClient::Stop();
        NetServer::Stop();
        NetDebug::UseDefaults();
    }
    // Registers the login handler and the echo on each start, because both hang on objects
    // obtained from the started server; so Start comes first, and a restart goes through here
    // again. The echo doubles the number, which tells an answer from the message that was sent.
    void StartServer(int p) {
        NetServer::Start(p);
        NetServer::GetServiceManager().Get<LoginService>()->SetPlayerLoginHandler(std::make_shared<AcceptAll>());
        auto* d = dynamic_cast<MessageDispatcher*>(NetServer::NetManager()->MsgManager());
        d->RegisterMsgEvent<ChatMsg>(MessageHandlerDelegate::Bind(this, [](const NetMessageData& m) {
            ChatMsg echo = m.GetMessage<ChatMsg>();
            echo.number *= 2;
            NetServer::NetManager()->Send(m.session, echo);
        }));
    }
    // Moves both ends forward from the test's thread; the waits call it between checks.
    void Pump() {
        NetServer::Update(0.016f);
        NetClient::Update(0.016f);
    }
    testsupport::LogCapture log;
};

TEST_F(Facades, DiscoverLoginExchangeAndSurviveAServerRestart) {
    int port = FreePort();
    StartServer(port);
    RemoteDeviceInfo me = RemoteDeviceInfo::GetLocalDeviceInfo();
    NetServer::DiscoverServer().Start(port, ReflectJsonUtils::ToJson(me));
    NetClient::Init(port);
    std::optional<RemoteTagetInfo> found;
    NetClient::DiscoveryServerManager().OnServerDiscover.Add(this, [&](const RemoteTagetInfo& t) { found = t; });
    ASSERT_TRUE(nettest::WaitFor([&] { return found.has_value(); }, [&] { Pump(); }));
    EXPECT_EQ(found->info, me);

    // Takes only the address: the port was given to Init.
    NetClient::Start(found->GetIPAddress());
    ASSERT_TRUE(nettest::WaitFor([&] { return NetClient::NetManager()->IsConnected(); }, [&] { Pump(); }));
    auto* login = NetClient::ControllerManager().Get<LoginController>();
    ASSERT_NE(login, nullptr);
    std::vector<uint32_t> codes;
    login->Onlogin.Add(&codes, [&](const Login2Client& m) { codes.push_back(m.code); });
    login->LoginByAccount("u1", "secret");
    ASSERT_TRUE(nettest::WaitFor([&] { return login->IsLogin(); }, [&] { Pump(); }));
    ASSERT_NE(NetClient::GetPlayer(), nullptr);
    EXPECT_EQ(NetClient::GetPlayer()->playerID, "id-u1");

    std::vector<int> echoes;
    auto* cd = dynamic_cast<MessageDispatcher*>(NetClient::NetManager()->MsgManager());
    cd->RegisterMsgEvent<ChatMsg>(
        MessageHandlerDelegate::Bind(&echoes, [&](const NetMessageData& m) { echoes.push_back(m.GetMessage<ChatMsg>().number); }));
    ChatMsg m;
    m.number = 21;
    ASSERT_TRUE(NetClient::NetManager()->Send(m));
    ASSERT_TRUE(nettest::WaitFor([&] { return echoes.size() == 1; }, [&] { Pump(); }));
    EXPECT_EQ(echoes[0], 42);

    // The server goes away and comes back on the same port.
    std::vector<NetConnectState> states;
    // Added before the server stops, so the list begins with the drop.
    NetClient::NetManager()->OnNetConnectStateChange.Add(
        &states, [&](NetConnectState s, EDisconnectInfo) { states.push_back(s); });
    NetServer::Stop();
    ASSERT_TRUE(nettest::WaitFor([&] { return !NetClient::NetManager()->IsConnected(); }, [&] { Pump(); }));
    EXPECT_FALSE(login->IsLogin());
    // The client is not started again: it reconnects by itself once the port listens, which is
    // what the next wait checks.
    StartServer(port);
    ASSERT_TRUE(nettest::WaitFor([&] { return NetClient::NetManager()->IsConnected(); }, [&] { Pump(); }, 8));
    EXPECT_NE(std::find(states.begin(), states.end(), NetConnectState::DisConnected), states.end());
    EXPECT_EQ(states.back(), NetConnectState::Connected);
    EXPECT_NE(std::find(states.begin(), states.end(), NetConnectState::Connecting), states.end());
    EXPECT_TRUE(log.Contains("DisconnectedEvent 开始重连"));
    EXPECT_TRUE(log.Contains("开始重新连接:" + found->GetIPAddress() + ":" + std::to_string(port)));
    // A new connection does not log in by itself. ReLogin takes no arguments and repeats the
    // account given to LoginByAccount.
    login->ReLogin();
    ASSERT_TRUE(nettest::WaitFor([&] { return login->IsLogin(); }, [&] { Pump(); }));
    m.number = 5;
    ASSERT_TRUE(NetClient::NetManager()->Send(m));
    ASSERT_TRUE(nettest::WaitFor([&] { return echoes.size() == 2; }, [&] { Pump(); }));
    EXPECT_EQ(echoes[1], 10);
    // One code per login, both successful: the reconnection itself added none.
    EXPECT_EQ(codes, (std::vector<uint32_t>{0, 0}));
    // Statistics of the stack: the reconnection is counted in the client summary.
    EXPECT_EQ(NetClient::NetManager()->Statistics().ConnectTimes(), 2);
    EXPECT_EQ(NetClient::NetManager()->Statistics().DisconnectTimes(), 1);
    // The four certain data packets are two logins and two chat messages.
    EXPECT_GE(NetClient::NetManager()->Statistics().GetSendDataPackets(), 4);
}

TEST_F(Facades, StartBeforeInitThrows) {
    // Clears whatever an earlier Init set up, since the state is static.
    NetClient::Stop();
    try {
        NetClient::Start("127.0.0.1");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "no SetNetworkServerManager!");
    }
}

TEST_F(Facades, TestBehavioursConnectOnALoginOnSAndShowTheirState) {
    int port = FreePort();
    auto* serverObj = engine::GameObject::Create("TestServer");
    // A component added to an active object would wake at once with its default port. Kept
    // inactive until the port is set, it starts on the right one when SetActive(true) wakes it.
    serverObj->SetActive(false);
    auto* server = serverObj->AddComponent<TestNetworkServer>();
    server->port = port;
    serverObj->SetActive(true);
    // Waking the server component registers LoginService a second time, which is logged and does
    // not stop the start-up.
    EXPECT_TRUE(log.Contains("Repeat to add service:SimpleNetManager::LoginService"));
    NetServer::DiscoverServer().Start(port, ReflectJsonUtils::ToJson(RemoteDeviceInfo::GetLocalDeviceInfo()));

    auto* clientObj = engine::GameObject::Create("TestClient");
    clientObj->SetActive(false);
    auto* client = clientObj->AddComponent<TestNetworkClient>();
    client->port = port;
    clientObj->SetActive(true);
    engine::Engine::RunFrame(0.016f);
    ASSERT_NE(engine::GUI::FindControl("Label", "Connect:False"), nullptr);
    // The remote shows once discovery has found the server, which may be already.
    ASSERT_TRUE(std::any_of(engine::GUI::LastPass().begin(), engine::GUI::LastPass().end(), [](const auto& c) {
        return c.kind == "Label" && c.text.rfind("Remote:", 0) == 0;
    }));

    // S before connecting sends nothing; D while not logged in neither.
    engine::Input::InjectKey("s", true);
    engine::Engine::RunFrame(0.016f);
    engine::Input::InjectKey("s", false);
    engine::Input::InjectKey("d", true);
    engine::Engine::RunFrame(0.016f);
    engine::Input::InjectKey("d", false);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("Client not Connected!"));
    EXPECT_TRUE(log.Contains("Send Res:False"));

    // A connects to the address discovery found, so remoteInfo has to be there before the key is
    // pressed.
    ASSERT_TRUE(nettest::WaitFor([&] { return client->remoteInfo.has_value(); }, [] { engine::Engine::RunFrame(0.016f); }));
    engine::Input::InjectKey("a", true);
    engine::Engine::RunFrame(0.016f);
    engine::Input::InjectKey("a", false);
    ASSERT_TRUE(nettest::WaitFor([&] { return NetClient::NetManager()->IsConnected(); }, [] { engine::Engine::RunFrame(0.016f); }));
    // One more frame, because the labels of the last pass may have been drawn before the
    // connection came up.
    engine::Engine::RunFrame(0.016f);
    EXPECT_NE(engine::GUI::FindControl("Label", "Connect:True"), nullptr);
    EXPECT_NE(engine::GUI::FindControl("Label", "Remote:" + client->remoteInfo->ToString()), nullptr);
    engine::Input::InjectKey("s", true);
    engine::Engine::RunFrame(0.016f);
    engine::Input::InjectKey("s", false);
    // The test server has no credential checker.
    ASSERT_TRUE(nettest::WaitFor([&] { return log.Contains("登录返回:101"); }, [] { engine::Engine::RunFrame(0.016f); }));
}

}  // namespace
