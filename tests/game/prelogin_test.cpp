// The account prelogin against the local account server, up to the opening
// of the game connection (a local WebSocket peer stands for the game server).
#include <gtest/gtest.h>

#include <algorithm>

#include "ConnectionFixture.h"
#include "assets/RecordManager.h"
#include "engine/ProtectedStore.h"
#include "game/HttpNetwork.h"
#include "game/Network.h"
#include "support/LogCapture.h"
#include "support/WsTestPeer.h"
#include "support/peers/AccountServer.h"

using namespace gametest;

namespace {

// Gives the text form in which the key and the player id travel, using the game's own converter.
std::string base64(const std::string& text) { return AsymmetricCryptographic::ConvertToBase64(text); }

// Runs the prelogin against a real local account server and records the events it raises. The game
// address is both the client's setting and the address the account server hands out, so a test
// that wants to know which one is used has to change one of them.
class PreloginTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        engine::ProtectedStore::Reload();
        RecordManager::CleanCache();
        // With echo off the peer does not send the game's own messages back to it.
        gamePeer.SetEcho(false);
        gameAddress = "127.0.0.1:" + std::to_string(gamePeer.port());
        peers::AccountServerOptions options;
        // The port is known only once the peer exists, so the address is built at run time and
        // passed to both sides.
        options.gameServerAddress = gameAddress;
        options.accounts.push_back({"returning", "", "老玩家", 20001});
        server = std::make_unique<peers::AccountServer>(options);
        GameSettings::AccountServerURL = server->Url();
        GameSettings::GameServerAddress = gameAddress;
        // The network object is shared between tests, and one of them shortens this timeout.
        HttpNetwork::Instance()->Timeout = HttpNetwork::c_timeout;
        account = PlayerAccountStorage::Instance();
        // Waits on real I/O fast-forward the virtual clock; the step
        // deadlines have tests of their own.
        account->StepDeadline = 3600.0f;
        EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(this, [this](float p) { progress.push_back(p); }));
        EventHelper::On(GameEvents::LoginError, Callback<std::string>::Bind(this, [this](std::string e) { loginErrors.push_back(e); }));
        EventHelper::On(GameEvents::Connected, Callback<>::Bind(this, [this] { ++connected; }));
    }
    void TearDown() override {
        // Undoes the short timeout of the transport test even when that test stopped early on a
        // failed ASSERT.
        HttpNetwork::Instance()->Timeout = HttpNetwork::c_timeout;
        ConnectionFixture::TearDown();
        engine::ProtectedStore::Reload();
    }

    // What the login window does: the first request of the prelogin.
    void StartPrelogin(const std::string& user) {
        account->Account = user;
        // The empty password matches the prepared account "returning", and it is also why no
        // password is stored after a login.
        account->Password = "";
        account->StartPrelogin();
    }
    // Runs frames until the game connection opened or a login error came,
    // then a few more for anything that follows.
    bool RunUntilConnectedOrStopped() {
        // True means that one of the two ends was reached, not that the login succeeded; a test
        // has to check which. Both conditions look at collected state, so a second run in the same
        // test must clear it first or the wait ends at once.
        bool ok = PumpUntil([this] { return connected > 0 || !loginErrors.empty(); });
        engine::Engine::RunFrames(3, 1.0f / 60);
        return ok;
    }

    testsupport::WsTestPeer gamePeer;
    std::string gameAddress;
    // Held by pointer so that a test can shut the server down in the middle.
    std::unique_ptr<peers::AccountServer> server;
    PlayerAccountStorage* account = nullptr;
    std::vector<float> progress;
    std::vector<std::string> loginErrors;
    int connected = 0;
};

}  // namespace

TEST_F(PreloginTest, NewAccountLogsInStoresCredentialsAndConnectsToTheGameServer) {
    testsupport::LogCapture log;
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    // 0.3 comes when the challenge has passed and 0.45 when the login reply has been accepted.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f}));
    EXPECT_TRUE(loginErrors.empty());
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(Network::Instance()->IsConnected());

    auto info = server->FindAccount("platform-user-7");
    ASSERT_TRUE(info);
    EXPECT_EQ(account->PlayerId, info->playerId);
    EXPECT_EQ(account->Account, "platform-user-7");
    EXPECT_EQ(account->NickName, info->nick);
    EXPECT_EQ(account->ServerUrl, gameAddress);
    // The shared secret is the server's, byte for byte.
    auto secret = server->SecretOf(info->playerId);
    // Both are dereferenced next, so a missing secret has to stop the test here.
    ASSERT_TRUE(secret && account->HttpAC.Secret);
    EXPECT_TRUE(std::equal(secret->begin(), secret->end(), account->HttpAC.Secret->begin()));

    // The role id is stored as base64 of its decimal text, while the account and the nick are
    // stored as they are.
    EXPECT_EQ(engine::ProtectedStore::Get("roleId"), base64(std::to_string(info->playerId)));
    EXPECT_EQ(engine::ProtectedStore::Get("account"), "platform-user-7");
    EXPECT_EQ(engine::ProtectedStore::Get("nick"), info->nick);
    EXPECT_FALSE(engine::ProtectedStore::Has("pwd"));  // empty password: not written

    // Every body holds the eleven fields in order, as JSON.
    const auto requests = server->Requests();
    // A full prelogin is three requests, in this order: action 4 exchanges the keys, 5 answers the
    // challenge, 1 logs in.
    ASSERT_EQ(requests.size(), 3u);
    const std::vector<std::string> fields = {"action", "key", "challenge", "strChallenge", "account", "server",
                                             "password", "nickname", "state", "playerId", "serverUrl"};
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
        EXPECT_EQ(r.fields, fields);
    }
    EXPECT_EQ(requests[0].action, 4);
    // 16 bytes become 24 base64 characters, padding included.
    EXPECT_EQ(requests[0].body["key"].get<std::string>().size(), 24u);
    EXPECT_EQ(requests[0].body["challenge"], 0);
    EXPECT_EQ(requests[0].body["server"], 1);
    EXPECT_EQ(requests[1].action, 5);
    EXPECT_EQ(requests[1].body["strChallenge"].get<std::string>().size(), 95u);
    EXPECT_EQ(requests[2].action, 1);
    EXPECT_TRUE(log.Contains("Challenge validation successe!"));

    // Nothing secret reaches the log: credentials, their ciphertexts, the secret.
    const std::string secretHex = [&] {
        std::string h;
        // Writes the high half of the byte first, so 0xAF becomes "AF".
        for (auto b : *account->HttpAC.Secret) h += "0123456789ABCDEF"[b >> 4], h += "0123456789ABCDEF"[b & 15];
        return h;
    }();
    // The secret is searched for in both base64 and hex, since a log line could carry either form.
    for (const std::string& s : {std::string("platform-user-7"), requests[2].body["account"].get<std::string>(),
                                 base64(std::string(account->HttpAC.Secret->begin(), account->HttpAC.Secret->end())),
                                 secretHex, account->HttpAC.ClientChallenge})
        EXPECT_FALSE(log.Contains(s)) << s;
}

TEST_F(PreloginTest, ReturningPlayerKeepsHeldNickAndGuideRecordOnlyClearsForAnotherId) {
    RecordManager::SaveRecord("GuideRecord", "step", std::string("9"));
    // The same id as the prepared account: the held nick then wins over the server's, and the
    // guide record stays.
    account->PlayerId = 20001;
    account->NickName = "held nick";
    StartPrelogin("returning");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    EXPECT_EQ(account->PlayerId, 20001);
    EXPECT_EQ(account->NickName, "held nick");
    EXPECT_TRUE(RecordManager::GetStringRecord("GuideRecord", "step", "") == "9");

    Network::Instance()->Disconnect();
    PumpUntil([] { return Network::Instance()->Connection() == nullptr; });
    // Left at 1, this would end the next wait before the second login had done anything.
    connected = 0;
    // An empty nick is filled from the server's reply; a held one would be kept.
    account->NickName.clear();
    StartPrelogin("someone-else");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    EXPECT_NE(account->PlayerId, 20001);
    // The other player id clears the guide record, so one player's step is not carried over to
    // another.
    EXPECT_FALSE(RecordManager::GetStringRecord("GuideRecord", "step", "") == "9");
    EXPECT_EQ(account->NickName, server->FindAccount("someone-else")->nick);
}

TEST_F(PreloginTest, RefusalsRaiseLoginErrorByActionAndStop) {
    struct Case {
        peers::AccountScript script;
        const char* error;
        const char* logged;
    } cases[] = {
        {peers::AccountScript::Refuse(4, 1), "network error!", "CKey error!"},
        {peers::AccountScript::BadChallenge(), "network error!", "Challenge validation fail!"},
        {peers::AccountScript::Refuse(5, 1), "network error!", "Challenge validation fail!"},
        {peers::AccountScript::WrongPassword(), "Unregistered account or wrong password!",
         "Unregistered account or wrong password!"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        // An error left from the previous case would end the wait before this case had produced
        // its own.
        loginErrors.clear();
        progress.clear();
        server->ClearScript();
        server->Script(c.script);
        StartPrelogin("platform-user-7");
        ASSERT_TRUE(RunUntilConnectedOrStopped()) << c.logged;
        EXPECT_EQ(loginErrors, std::vector<std::string>{c.error});
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        // Never reset between the cases, so it also shows that no earlier case connected late.
        EXPECT_EQ(connected, 0);
        EXPECT_TRUE(progress.size() <= 1);  // 0.3 once the challenge passed, never 0.45
    }
}

TEST_F(PreloginTest, TransportFailuresShowCannotConnectAndRaiseNothing) {
    // Far below the scripted delay of 3000 ms, so the delayed reply counts as a timeout and the
    // test stays short.
    HttpNetwork::Instance()->Timeout = std::chrono::milliseconds(300);
    const peers::AccountScript scripts[] = {
        peers::AccountScript::Busy(4),
        peers::AccountScript::Close(4, 2),  // the client retries once on a reused connection
        peers::AccountScript::Delay(4, std::chrono::milliseconds(3000)),
    };
    for (const auto& s : scripts) {
        // The wait below ends on the first notice, which has to come from this script.
        notices.clear();
        server->ClearScript();
        server->Script(s);
        StartPrelogin("platform-user-7");
        ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); })) << static_cast<int>(s.fault);
        EXPECT_EQ(notices[0].content, "cannot connect server");
        EXPECT_FLOAT_EQ(notices[0].time, 0.75f);
    }
    server.reset();  // nobody listens any more
    notices.clear();
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0].content, "cannot connect server");
    // Transport failures are told by notice alone; the LoginError event is for replies that refuse
    // the login.
    EXPECT_TRUE(loginErrors.empty());
    EXPECT_TRUE(progress.empty());
}

TEST_F(PreloginTest, ReplyThatIsNotJsonIsLoggedWithoutItsBody) {
    testsupport::LogCapture log;
    server->Script(peers::AccountScript::NotJson(4));
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(PumpUntil([&] { return !log.Errors().empty(); }));
    engine::Engine::RunFrames(3, 1.0f / 60);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(loginErrors.empty());
    // The first reply could not be read, so the exchange ended there and no challenge was sent.
    EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(PreloginTest, UnsafeServerKeyStopsTheExchange) {
    testsupport::LogCapture log;
    // Two 16-byte keys, one of zero bytes and one that starts with 1 followed by zeros. Both have
    // to be turned down before the second step.
    for (const std::string& key : {std::string(16, '\0'), std::string("\x01") + std::string(15, '\0')}) {
        server->ClearScript();
        server->Script(peers::AccountScript::Patch(4, {{"key", base64(key)}}));
        StartPrelogin("platform-user-7");
        ASSERT_TRUE(PumpUntil([&] { return server->Stats().requests >= 1 && !log.Errors().empty(); }));
        engine::Engine::RunFrames(3, 1.0f / 60);
        // Makes the next turn wait for an error of its own.
        log.Clear();
    }
    EXPECT_EQ(server->Stats().byAction[5], 0);  // no challenge answered with a guessable secret
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(PreloginTest, LoginReplyThatDoesNotDecodeStopsWithLoginError) {
    testsupport::LogCapture log;
    // The base64 itself is valid, but the decoded text "12x" is not a number. The failure
    // therefore comes in the third step, after 0.3 has been raised.
    server->Script(peers::AccountScript::Patch(1, {{"playerId", base64("12x")}}));
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    EXPECT_EQ(loginErrors, std::vector<std::string>{"network error!"});
    EXPECT_EQ(progress, std::vector<float>{0.3f});
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(gamePeer.connections(), 0);
    // The id is not stored from a reply that failed to decode, so a later start does not find half
    // an account.
    EXPECT_FALSE(engine::ProtectedStore::Has("roleId"));
    EXPECT_TRUE(log.Contains("PreloginGameServer"));
}

TEST_F(PreloginTest, GameServerAddressSettingWinsAndEmptyUsesTheServersAddress) {
    // The account server names an address nobody listens on.
    server->SetGameServerAddress("127.0.0.1:1");
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    // The client's setting is used although the server's reply named another address.
    EXPECT_EQ(account->ServerUrl, gameAddress);
    // The peer counts a connection on its own thread, maybe a little later.
    EXPECT_TRUE(gamePeer.WaitForConnections(1));
    EXPECT_EQ(gamePeer.connections(), 1);

    Network::Instance()->Disconnect();
    PumpUntil([] { return Network::Instance()->Connection() == nullptr; });
    connected = 0;
    // With the setting empty, the address from the login reply is the one left to use; it now
    // points to the same peer.
    GameSettings::GameServerAddress.clear();
    server->SetGameServerAddress(gameAddress);
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    EXPECT_EQ(account->ServerUrl, gameAddress);
    EXPECT_TRUE(gamePeer.WaitForConnections(2));
    // The peer counts over the whole test: one connection from each part.
    EXPECT_EQ(gamePeer.connections(), 2);
}

TEST_F(PreloginTest, GuestLoginTakesTheThirdStepByState) {
    // State 2 replaces the last request, action 1, with action 3. The key exchange and the
    // challenge before it stay the same.
    account->PreLoginState = 2;
    StartPrelogin("");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f}));
    EXPECT_EQ(server->Requests().back().action, 3);
    EXPECT_GT(account->PlayerId, 0);

    // Any other state has no third step.
    account->PreLoginState = 7;
    progress.clear();
    const size_t before = server->Requests().size();
    StartPrelogin("x");
    // This run neither connects nor fails, so the wait goes by the 0.3 that follows the challenge.
    // The frames after it give a third request the chance to show up.
    ASSERT_TRUE(PumpUntil([&] { return progress.size() == 1; }));
    engine::Engine::RunFrames(5, 1.0f / 60);
    // Two more requests: the key exchange and the challenge.
    EXPECT_EQ(server->Requests().size(), before + 2);
}

TEST_F(PreloginTest, HasAccountReadsTheStoredValuesBack) {
    EXPECT_FALSE(account->HasAccount());
    StartPrelogin("platform-user-7");
    ASSERT_TRUE(RunUntilConnectedOrStopped());
    const auto id = account->PlayerId;

    // Reloading the store and clearing the fields makes sure that the values below come from what
    // was saved, not from the login just done.
    engine::ProtectedStore::Reload();
    account->PlayerId = 0;
    account->Account.clear();
    account->NickName.clear();
    ASSERT_TRUE(account->HasAccount());
    EXPECT_EQ(account->PlayerId, id);
    EXPECT_EQ(account->Account, "platform-user-7");
    EXPECT_EQ(account->NickName, server->FindAccount("platform-user-7")->nick);

    testsupport::LogCapture log;
    // This is not base64, so the id cannot be read back. The account then counts as missing, with
    // one logged error instead of an exception.
    engine::ProtectedStore::Set("roleId", "***");
    EXPECT_FALSE(account->HasAccount());
    EXPECT_EQ(log.Errors().size(), 1u);
}
