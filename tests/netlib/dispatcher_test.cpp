// Dispatcher, player table, services and controllers, and the login exchange.
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "engine/Application.h"
#include "netlib/Login.h"
#include "netlib/NetDebug.h"
#include "support/LogCapture.h"

using namespace SimpleNetCore;
using namespace SimpleNetManager;
using nettest::ChatMsg;

namespace probe {

// A service and a controller that record their hooks (every service manager
// of this test binary creates them; they do nothing else).
struct Calls {
    // Static because the managers create the probe objects themselves and a test has no instance
    // to ask. The log is shared by the whole binary, so tests clear it through Scope.
    static inline std::vector<std::string> log;
    static inline bool throwOnInit = false;
};
struct ProbeService : ServiceBase {
    void OnInit() override {
        // Logged before the throw, so a failed init still leaves its entry.
        Calls::log.push_back("s.init");
        if (Calls::throwOnInit) throw std::runtime_error("probe init failed");
    }
    void OnStart() override { Calls::log.push_back("s.start"); }
    void OnEnable() override { Calls::log.push_back("s.enable"); }
    void OnDisable() override { Calls::log.push_back("s.disable"); }
    void OnStop() override { Calls::log.push_back("s.stop"); }
    void OnUpdate(float) override { Calls::log.push_back("s.update"); }
};
struct ProbeController : ClientControllerBase {
    void OnStart() override { Calls::log.push_back("c.start"); }
    void OnEnable() override { Calls::log.push_back("c.enable"); }
    void OnDisable() override { Calls::log.push_back("c.disable"); }
};
// The pure virtual method makes this type impossible to instantiate. It is registered so that
// service managers meet such a type among the registered ones and have to cope with it.
struct AbstractService : ServiceBase {
    virtual void Nothing() = 0;
};

}  // namespace probe

MUSEUM_REGISTER_TYPE(probe::ProbeService, SimpleNetManager::ServiceBase);
MUSEUM_REGISTER_TYPE(probe::ProbeController, SimpleNetManager::ClientControllerBase);
MUSEUM_REGISTER_TYPE(probe::AbstractService, SimpleNetManager::ServiceBase);

namespace {

// Clears the shared probe state on entry, so whatever an earlier test left behind has no effect.
// NetDebug is pointed at the engine log, which LogCapture reads, and the destructor restores it
// even when an assertion leaves the test early.
struct Scope {
    Scope() {
        NetDebug::UseEngineLog();
        probe::Calls::log.clear();
        probe::Calls::throwOnInit = false;
    }
    ~Scope() { NetDebug::UseDefaults(); }
};

// Keeps the order of the calls; "s." selects the service hooks and "c." the controller hooks.
std::vector<std::string> Filter(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : probe::Calls::log)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

TEST(MessageDispatcher, ChainsRunInOrderAndUnregisterTakesOneEntry) {
    Scope scope;
    testsupport::LogCapture log;
    MessageDispatcher d(false);
    int a = 0;
    struct Target {
        int* n;
        void On(const NetMessageData&) { ++*n; }
    } t{&a};
    auto cb = MessageHandlerDelegate::Bind(&t, &Target::On);
    // The same delegate is registered twice and so runs twice: a goes from 0 to 2. Unregistering
    // takes one entry away, so the next dispatch gives 3; after the second removal it stays at 3.
    d.RegisterMsgEvent<ChatMsg>(cb);
    d.RegisterMsgEvent<ChatMsg>(cb);
    auto s = std::make_shared<Session>(1);
    d.DispatchMessage(s, "ChatMsg", std::make_shared<ChatMsg>());
    EXPECT_EQ(a, 2);
    d.UnregisterMsgEvent<ChatMsg>(cb);
    // Delivery does not depend on a payload: a null message still reaches the handler, which here
    // only counts.
    d.DispatchMessage(s, "ChatMsg", nullptr);
    EXPECT_EQ(a, 3);
    d.UnregisterMsgEvent<ChatMsg>(cb);
    d.DispatchMessage(s, "ChatMsg", nullptr);
    EXPECT_EQ(a, 3);
    d.UnregisterMsgEvent<Logout2Server>(cb);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("No RegisterMessage:Logout2Server"));
    // A chain that has become empty must accept a new handler, which brings the count to 4.
    d.RegisterMsgEvent<ChatMsg>(cb);
    d.DispatchMessage(s, "ChatMsg", nullptr);
    EXPECT_EQ(a, 4);
}

TEST(MessageDispatcher, ServerRefusesMessagesFromSessionsWithoutPlayerExceptLogin) {
    Scope scope;
    testsupport::LogCapture log;
    MessageDispatcher d(true);
    std::vector<std::string> got;
    d.RegisterMsgEvent<ChatMsg>(MessageHandlerDelegate::Bind(&got, [&](const NetMessageData& m) { got.push_back(m.msgType); }));
    d.RegisterMsgEvent<Login2Server>(
        MessageHandlerDelegate::Bind(&got, [&](const NetMessageData& m) { got.push_back(m.msgType); }, 1));
    auto s = std::make_shared<Session>(1);
    // The session has no player yet, so ChatMsg is refused with a log entry although it has a
    // handler. The login message passes, and the unregistered one reaches nobody.
    d.DispatchMessage(s, "ChatMsg", nullptr);
    d.DispatchMessage(s, "Login2Server", nullptr);
    d.DispatchMessage(s, "Unregistered", nullptr);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("No Login cant use msg:ChatMsg"));
    EXPECT_EQ(got, (std::vector<std::string>{"Login2Server"}));
    // The player is tied to session s, which is what lets the same ChatMsg through once the player
    // is in the table.
    auto p = std::make_shared<Player>(s);
    p->playerID = "x";
    d.Players()->AddPlayer(p);
    d.DispatchMessage(s, "ChatMsg", nullptr);
    EXPECT_EQ(got.back(), "ChatMsg");
    // Adding a player that is already in the table throws instead of replacing the entry.
    EXPECT_THROW(d.Players()->AddPlayer(p), std::invalid_argument);
    d.Players()->RemovePlayer(p);
    EXPECT_FALSE(d.Players()->IsLogin(s));
    EXPECT_TRUE(d.Players()->GetAllPlayers().empty());
}

TEST(Player, DataIsKeptByExactType) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {
        int v = 0;
    };
    // No session is needed, since the test touches only the data store.
    Player p(nullptr);
    auto a = std::make_shared<Derived>();
    a->v = 1;
    auto b = std::make_shared<Derived>();
    b->v = 2;
    // Both objects share the key Derived, so b replaces a and the value read is 2. The null
    // pointer that follows is ignored instead of erasing b. Looking up Base finds nothing although
    // Derived inherits from it.
    p.AddData(a);
    p.AddData(b);
    p.AddData(std::shared_ptr<Derived>());
    ASSERT_NE(p.GetData<Derived>(), nullptr);
    EXPECT_EQ(p.GetData<Derived>()->v, 2);
    EXPECT_EQ(p.GetData<Base>(), nullptr);
}

TEST(ServiceManager, LifecycleGuardsEachServiceAndReusesInstances) {
    Scope scope;
    testsupport::LogCapture log;
    auto cfg = ServerConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(true),
                                                            std::make_shared<NetCustomSerializer>(),
                                                            std::make_shared<MessageDispatcher>(true));
    // The server is never started; it only serves as the owner that the service manager is
    // initialised with.
    NetworkServerManager server(cfg);
    ServiceManager m;
    // The exception from OnInit must stay confined to its service: Init goes on, the instance
    // remains available through Get, and StartAll later starts it as usual.
    probe::Calls::throwOnInit = true;
    m.Init(&server);
    m.Update(0.1f);
    // Before StartAll the service receives no updates, which is why the full sequence below holds
    // a single "s.update" after two Update calls.
    EXPECT_TRUE(Filter("s.update").empty());
    EXPECT_EQ(Filter("s.init").size(), 1u);
    EXPECT_NE(m.Get<probe::ProbeService>(), nullptr);
    // LoginService was not added by this test either; Init creates the registered services on its
    // own.
    EXPECT_NE(m.Get<LoginService>(), nullptr);
    // Adding a type that is already present returns the existing instance and logs the repeat
    // checked below.
    EXPECT_EQ(m.Add<probe::ProbeService>(), m.Get<probe::ProbeService>());
    m.StartAll();
    m.Update(0.1f);
    m.StopAll();
    EXPECT_EQ(Filter("s."), (std::vector<std::string>{"s.init", "s.start", "s.enable", "s.update", "s.disable", "s.stop"}));
    EXPECT_EQ(m.Count(), 0u);
    // StopAll has emptied the manager, so this call has nothing to update and must simply return.
    m.Update(0.1f);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("probe init failed"));
    EXPECT_TRUE(log.Contains("Repeat to add service:probe::ProbeService"));
    server.Stop();
}

TEST(ClientControllerManager, StartTwiceStartsTwiceEnablesOnce) {
    Scope scope;
    auto cfg = ClientConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(false),
                                                            std::make_shared<NetCustomSerializer>(),
                                                            std::make_shared<MessageDispatcher>(false));
    NetworkClientManager client(cfg);
    ClientControllerManager m;
    m.Init(&client);
    m.StartAll();
    // The second call runs OnStart again, but the controller is already enabled, so OnEnable is
    // not repeated; StopAll then disables it once.
    m.StartAll();
    m.StopAll();
    EXPECT_EQ(Filter("c."), (std::vector<std::string>{"c.start", "c.enable", "c.start", "c.disable"}));
    client.Stop();
}

// ---- Login over the real transport

struct Checker : PlayerLoginHandlerBase {
    std::vector<std::string> passwords;
    // A result of 0 accepts the login and comes with a player; any other code refuses it and
    // leaves player unset. The key "dup" is mapped to the id "same", which lets tests make two
    // logins collide.
    uint32_t LoginLogic(const Login2Server& msg, const std::shared_ptr<Session>& session,
                        std::shared_ptr<Player>& player) override {
        // Recorded before any decision, so a test can see what password form reached the checker.
        passwords.push_back(msg.password);
        if (msg.key == "bad") return 102;
        player = std::make_shared<Player>(session);
        player->playerID = msg.key == "dup" ? "same" : msg.key;
        return 0;
    }
};

struct LoginFixture : ::testing::Test {
    // Compression and encryption are both on, so the login messages cross the wire in that form.
    LoginFixture() : pair(nettest::Options{true, true}) {
        services.Init(pair.server.get());
        services.StartAll();
        // These pointers refer to instances held by the two managers, so they must not be used
        // after StopAll.
        login = services.Get<LoginService>();
        controllers.Init(pair.client.get());
        controller = controllers.Get<LoginController>();
        controller->Onlogin.Add(&replies, [this](const Login2Client& m) { replies.push_back(m); });
        login->OnPlayerLogout.Add(&logouts, [this](std::shared_ptr<Player> p) { logouts.push_back(p->playerID); });
    }
    ~LoginFixture() override {
        // Controllers and services stop while the pair they were initialised with still exists.
        // The member order supports this: pair is declared before both managers and is destroyed
        // after them.
        controllers.StopAll();
        services.StopAll();
    }
    // n is the total number of replies since the fixture was built, so successive steps of a test
    // wait for 1, 2 and 3.
    bool WaitReplies(size_t n) {
        return nettest::WaitFor([&] { return replies.size() >= n; }, [&] { pair.Pump(); });
    }
    Scope scope;
    testsupport::LogCapture log;
    nettest::EndpointPair pair;
    ServiceManager services;
    ClientControllerManager controllers;
    LoginService* login = nullptr;
    LoginController* controller = nullptr;
    std::vector<Login2Client> replies;
    std::vector<std::string> logouts;
};

TEST_F(LoginFixture, NoCheckerAnswers101) {
    ASSERT_TRUE(pair.Connect());
    controller->LoginByAccount("k1", "pw");
    ASSERT_TRUE(WaitReplies(1));
    // With no login handler set the service answers by itself, and the client must stay logged
    // out.
    EXPECT_EQ(replies[0].code, 101u);
    EXPECT_FALSE(controller->IsLogin());
}

TEST_F(LoginFixture, AcceptedOnceThenRefusedAndDuplicateIdsAndBadWraps) {
    auto checker = std::make_shared<Checker>();
    login->SetPlayerLoginHandler(checker);
    ASSERT_TRUE(pair.Connect());
    controller->LoginByAccount("k1", "123456");
    ASSERT_TRUE(WaitReplies(1));
    EXPECT_EQ(replies[0].code, 0u);
    EXPECT_EQ(replies[0].playerID.value_or(""), "k1");
    // The checker receives the digest of the password, not the text typed: the client wraps it for
    // the journey and the server unwraps it before calling LoginLogic.
    EXPECT_EQ(checker->passwords[0], PasswordWrap::Digest("123456"));
    EXPECT_TRUE(controller->IsLogin());
    EXPECT_TRUE(pair.serverDispatcher->Players()->IsLogin(std::string("k1")));
    EXPECT_EQ(replies[0].appData->serverAppName, engine::Application::productName);

    controller->LoginByAccount("k2", "123456");
    ASSERT_TRUE(WaitReplies(2));
    // This session already has a player, so another login on it is refused with 100 and k1 keeps
    // its place.
    EXPECT_EQ(replies[1].code, 100u);
    EXPECT_TRUE(pair.serverDispatcher->Players()->IsLogin(std::string("k1")));

    // A wrapped password whose prefix is not a number.
    Login2Server raw;
    // Sent straight through the client, because LoginByAccount would wrap the password correctly.
    raw.key = "k3";
    raw.password = "00x4abcdef";
    pair.client->Send(raw);
    ASSERT_TRUE(WaitReplies(3));
    // The answer is 104 and not 100 although the session is still logged in as k1, so the password
    // is unwrapped before the check for an existing login.
    EXPECT_EQ(replies[2].code, 104u);
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("password Decrypt error:\n"));

    // Logging out, then the server drops the session: one logout event.
    controller->Logout();
    // The client learns of the logout through the network, so both ends are pumped until it does.
    // The single entry in logouts covers the logout message and the dropped session together.
    ASSERT_TRUE(nettest::WaitFor([&] { return !controller->IsLogin(); }, [&] { pair.Pump(); }));
    EXPECT_EQ(logouts, (std::vector<std::string>{"k1"}));
    EXPECT_FALSE(pair.serverDispatcher->Players()->IsLogin(std::string("k1")));
}

TEST_F(LoginFixture, EmptyPasswordReachesTheCheckerEmptyAndSecondSessionWithSameIdGets103) {
    auto checker = std::make_shared<Checker>();
    login->SetPlayerLoginHandler(checker);
    ASSERT_TRUE(pair.Connect());
    controller->LoginByAccount("dup", "");
    ASSERT_TRUE(WaitReplies(1));
    EXPECT_EQ(replies[0].code, 0u);
    // An empty password is passed on empty, not as the digest of an empty text, so a checker can
    // tell that none was given.
    EXPECT_EQ(checker->passwords[0], "");
    // Kept now because the next connection overwrites pair.serverSession.
    auto firstSession = pair.serverSession;
    // A second client with the same id.
    auto cc = ClientConfiguration::NewDefaultConfiguration(std::make_shared<TcpFrameTransport>(false),
                                                           std::make_shared<NetCustomSerializer>(),
                                                           std::make_shared<MessageDispatcher>(false));
    // EndpointPair owns only one client, so the second is configured by hand; its compression and
    // encryption must match the server's.
    cc->SetMsgCompress("gzip");
    cc->SetIsEncryption(true);
    NetworkClientManager second(cc);
    second.Start();
    std::vector<uint32_t> codes;
    // The cast relies on the MessageDispatcher passed to the configuration above. The reply is
    // read directly because this client has no controllers.
    static_cast<MessageDispatcher*>(cc->GetMessageHander())
        ->RegisterMsgEvent<Login2Client>(MessageHandlerDelegate::Bind(
            &codes, [&](const NetMessageData& d) { codes.push_back(d.GetMessage<Login2Client>().code); }));
    second.Connect("127.0.0.1", pair.port);
    // Pump advances only the pair, so the second client needs its own Update in each step.
    ASSERT_TRUE(nettest::WaitFor([&] { return second.IsConnected(); }, [&] { pair.Pump(); second.Update(0.016f); }));
    Login2Server m;
    m.key = "dup";
    second.Send(m);
    ASSERT_TRUE(nettest::WaitFor([&] { return !codes.empty(); }, [&] { pair.Pump(); second.Update(0.016f); }));
    // The checker accepts the login and maps "dup" to "same", but the first session already holds
    // that id, so the service refuses with 103.
    EXPECT_EQ(codes[0], 103u);
    // Dropping the first client's connection on the server logs it out once.
    pair.server->Transport()->Disconnect(firstSession->ConnectionId(), EDisconnectReason::ConnectionFailed);
    // Waits for the logout event on the server and for the client to notice its lost connection. A
    // single "same" shows that the refused second login caused no logout of its own.
    ASSERT_TRUE(nettest::WaitFor([&] { return !logouts.empty() && !controller->IsLogin(); }, [&] { pair.Pump(); second.Update(0.016f); }));
    EXPECT_EQ(logouts, (std::vector<std::string>{"same"}));
    second.Stop();
}

TEST_F(LoginFixture, ReLoginWithoutKeyAndSendWhileDisconnected) {
    // The fixture starts both ends, but this test never connects them. ReLogin has to come first,
    // before LoginByAccount supplies a key, to reach the message about a missing one; the calls
    // after it must fail with log entries only.
    controller->ReLogin();
    controller->LoginByAccount("k", "p");
    controller->Logout();
    engine::Debug::DrainMainThreadQueue();
    EXPECT_TRUE(log.Contains("No record key password to login!"));
    EXPECT_TRUE(log.Contains("Client not Connected!"));
    EXPECT_TRUE(log.Contains("Send Res:False"));
}

}  // namespace
