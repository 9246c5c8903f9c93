// The whole login: prelogin at the local account server, then the game login
// at the local game server (which unscrambles with the agreed secret from the
// "_login" frame on), through the player storage's listeners.
#include <gtest/gtest.h>

#include "ConnectionFixture.h"
#include "assets/RecordManager.h"
#include "engine/ProtectedStore.h"
#include "engine/Time.h"
#include "game/HttpNetwork.h"
#include "game/Network.h"
#include "game/PlayerStorage.h"
#include "support/LogCapture.h"
#include "support/peers/LocalServers.h"

using namespace gametest;

namespace {

// Drives complete sign-ins against an account server and a game server that run locally, and
// judges them by the progress values, error events, notices and request texts they leave behind.
// The fixture seeds both servers, points the settings at them, registers the protocols and creates
// the storages before a test calls Login. Login only starts the work, so tests then pump frames
// until the outcome they want has been recorded. The later tests move the clock past the step
// deadline to see whether a stalled step is reported and a finished one is not.
class LoginTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        engine::ProtectedStore::Reload();
        RecordManager::CleanCache();
        peers::GameServerOptions gameOptions;
        peers::GamePlayer returning;
        // The role id ties the two servers together: 20001 is listed here and again in the account
        // entry below, as is 20002 for the banned player.
        returning.roleId = 20001;
        returning.role.Name = "老玩家";
        gameOptions.players.push_back(returning);
        peers::GamePlayer banned;
        banned.roleId = 20002;
        banned.banned = true;
        gameOptions.players.push_back(banned);
        peers::AccountServerOptions accountOptions;
        accountOptions.accounts.push_back({"returning", "", "老玩家", 20001});
        accountOptions.accounts.push_back({"banned", "", "banned", 20002});
        servers = std::make_unique<peers::LocalServers>(gameOptions, accountOptions);
        secrets = servers->secrets;
        // These are plain pointers into the object that servers owns, so they are valid only as
        // long as it is.
        game = &servers->game;
        accounts = &servers->account;

        // The servers' addresses are known only once they exist, and they have to be in the
        // settings before a login starts.
        GameSettings::AccountServerURL = accounts->Url();
        GameSettings::GameServerAddress = game->Address();
        ProtocolRegister::RegistAllProtocols(
            [](const std::string& id, ProtocolFactory f) { Network::Instance()->AddProtocol(id, std::move(f)); });
        PlayerStorage::Instance();  // the game-login listeners
        account = PlayerAccountStorage::Instance();
        EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(this, [this](float p) { progress.push_back(p); }));
        EventHelper::On(GameEvents::LoginError, Callback<std::string>::Bind(this, [this](std::string e) { loginErrors.push_back(e); }));
    }
    void TearDown() override {
        ConnectionFixture::TearDown();
        engine::ProtectedStore::Reload();
    }

    // Returns before any server has answered; the results come in later frames.
    void Login(const std::string& user) {
        account->Account = user;
        account->Password = "";
        account->StartPrelogin();
    }

    std::shared_ptr<peers::GameSecretRegistry> secrets;
    std::unique_ptr<peers::LocalServers> servers;
    peers::GameServer* game = nullptr;
    peers::AccountServer* accounts = nullptr;
    PlayerAccountStorage* account = nullptr;
    std::vector<float> progress;
    std::vector<std::string> loginErrors;
};

}  // namespace

TEST_F(LoginTest, NewPlayerCreatesItsRoleAndReachesOne) {
    testsupport::LogCapture log;
    Login("platform-user-7");
    // The last recorded value is tested rather than the count, because the number of steps differs
    // between new and returning players.
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 1.0f; }));
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 1.0f}));  // a new role skips 0.9
    EXPECT_TRUE(loginErrors.empty());
    const auto texts = game->RequestTexts();
    // Stops the test here if fewer than three requests came, since the next lines index them
    // directly.
    ASSERT_GE(texts.size(), 3u);
    // The account is not among the seeded ones, so its id is read back from the storage instead of
    // being a fixed number.
    EXPECT_EQ(texts[0], "_login  " + std::to_string(account->PlayerId));
    EXPECT_EQ(texts[1], "cCreateAccount " + account->NickName + " ");
    EXPECT_EQ(texts[2], "cLoadFinish");
    // The login frame went out under zeros, everything after it under the secret.
    const auto requests = game->Requests();
    EXPECT_FALSE(requests[0].secretKey);
    for (size_t i = 1; i < requests.size(); ++i) EXPECT_TRUE(requests[i].secretKey) << requests[i].text;
    for (const auto& sent : game->Sent()) EXPECT_TRUE(sent.secretKey) << sent.id;
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(LoginTest, ReturningPlayerIsConfirmedAtPointNine) {
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 1.0f; }));
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 0.9f, 1.0f}));
    // A known role sends no cCreateAccount, so the load-finish request follows the login directly.
    EXPECT_EQ(game->RequestTexts(), (std::vector<std::string>{"_login  20001", "cLoadFinish"}));
}

TEST_F(LoginTest, BannedPlayerStopsWithTheNoticeBeforePointNine) {
    Login("banned");
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    // The extra frames give a wrongly raised 0.9 time to show up before the progress is compared.
    engine::Engine::RunFrames(5, 1.0f / 60);
    EXPECT_EQ(notices[0].content, "your account is banning");
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f}));
    EXPECT_EQ(game->RequestTexts(), std::vector<std::string>{"_login  20002"});
    EXPECT_TRUE(Network::Instance()->IsConnected());  // left open
}

TEST_F(LoginTest, SecondLoginAfterTheConnectionClosedStartsUnderTheZeroKeyAndReachesOne) {
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 1.0f; }));
    // Makes sure the first login really left a non-zero key behind; otherwise the second would
    // prove nothing about starting again from zeros.
    ASSERT_NE(NetworkHelper::SECRET, NetworkHelper::Key{});
    Network::Instance()->Disconnect();
    // The close takes some frames, and the second login is to begin with no connection left.
    ASSERT_TRUE(PumpUntil([&] { return !Network::Instance()->Connection(); }));

    // Without this the old 1.0 would satisfy the next wait at once.
    progress.clear();
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 1.0f; }))
        << "stopped at " << (progress.empty() ? 0.0f : progress.back());
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 0.9f, 1.0f}));
    EXPECT_TRUE(loginErrors.empty());
    const auto requests = game->Requests();
    // Each login sends two requests, so index 2 is the login frame of the second connection and
    // index 3 the first one after it.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(requests[2].text, "_login  20001");
    EXPECT_FALSE(requests[2].secretKey);
    EXPECT_TRUE(requests[3].secretKey);
}

// ---- step deadlines (on the virtual clock, once the real I/O has happened)

namespace {

// Runs frames until `seconds` of unscaled time have passed since `from`.
void RunUntil(float from, float seconds) {
    while (engine::Time::unscaledTime < from + seconds) engine::Engine::RunFrame(1.0f / 60);
}

}  // namespace

TEST_F(LoginTest, GameServerThatNeverAnswersTheLoginEndsItWithLoginErrorAtTheDeadline) {
    testsupport::LogCapture log;
    game->Script({"_login", {}, 1});
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 0.6f && !game->Requests().empty(); }));
    // Read after the request has arrived, so the step began slightly earlier than this. The
    // one-second margins on both sides of the deadline absorb that difference.
    const float connectedAt = engine::Time::unscaledTime;
    EXPECT_EQ(account->AwaitedStep(), "game login");
    RunUntil(connectedAt, account->StepDeadline - 1);
    EXPECT_TRUE(loginErrors.empty());
    RunUntil(connectedAt, account->StepDeadline + 1);
    EXPECT_EQ(loginErrors, std::vector<std::string>{"network error!"});
    EXPECT_TRUE(log.Contains("sign-in stopped: the game login step had no answer within 30 s")) << log.Errors().size();
    // An expired step is no longer awaited, and progress stays where the login stopped.
    EXPECT_EQ(account->AwaitedStep(), "");
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f}));
}

TEST_F(LoginTest, AccountServerDownEndsTheLoginWithLoginErrorAtTheDeadline) {
    testsupport::LogCapture log;
    GameSettings::AccountServerURL = "http://127.0.0.1:1/";
    // Taken before the login starts, so the full deadline has passed by the end of the wait below.
    const float startedAt = engine::Time::unscaledTime;
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0].content, "cannot connect server");
    // The failed request shows its notice straight away, but the login error comes only with the
    // deadline.
    EXPECT_TRUE(loginErrors.empty());
    RunUntil(startedAt, account->StepDeadline + 1);
    EXPECT_EQ(loginErrors, std::vector<std::string>{"network error!"});
    EXPECT_TRUE(log.Contains("sign-in stopped: the key exchange step had no answer within 30 s"));
}

TEST_F(LoginTest, CompletedLoginRaisesNoDeadlineError) {
    Login("returning");
    ASSERT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back() == 1.0f; }));
    EXPECT_EQ(account->AwaitedStep(), "");
    // Runs one second past a full deadline, counted from the finished login, so a timer that was
    // left running would have fired.
    RunUntil(engine::Time::unscaledTime, account->StepDeadline + 1);
    EXPECT_TRUE(loginErrors.empty());
}

TEST_F(LoginTest, RefusedLoginRaisesNoDeadlineError) {
    Login("banned");
    ASSERT_TRUE(PumpUntil([&] { return !notices.empty(); }));
    // The refusal is itself an answer, so no step is awaited although the login did not succeed.
    EXPECT_EQ(account->AwaitedStep(), "");
    RunUntil(engine::Time::unscaledTime, account->StepDeadline + 1);
    EXPECT_TRUE(loginErrors.empty());
}
