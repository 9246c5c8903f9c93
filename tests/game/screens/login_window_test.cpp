// The whole sign-in from a tap at "Button_Login_TapTap": the login platform
// (stand-in), the account server's prelogin and the game login at the local
// servers, the progress and the short fade into GameStatus; and every
// failure path bringing the button back.
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "game/screens/MainStatus.h"

using namespace screenstest;
using Calls = engine::TapTapLogin::Calls;

namespace {

using LoginWindowTest = SignInFixture;

}  // namespace

TEST_F(LoginWindowTest, MainStatusInitialisesThePlatformFromTheSettingsAndOpensTheLoginWindow) {
    StartServers();
    EnterMain();
    EXPECT_TRUE(engine::TapTapLogin::IsInitialised());
    EXPECT_EQ(engine::TapTapLogin::Config().clientId, GameSettings::TapTapClientId);
    EXPECT_EQ(engine::TapTapLogin::Config().clientSecret, GameSettings::TapTapClientSecret);
    EXPECT_EQ(engine::TapTapLogin::Config().regionType, engine::TapTapRegion::CN);
    EXPECT_TRUE(engine::TapTapLogin::calls().roundCorner);
    EXPECT_TRUE(engine::TapTapLogin::calls().isPortrait);
    EXPECT_TRUE(ButtonShown());
    EXPECT_FALSE(SliderShown());
    EXPECT_FALSE(Login()->GetChildObject("Image_Window")->activeSelf());
    EXPECT_TRUE(Login()->GetChildObject("Image_Window_TapTap")->activeSelf());
    // The secret goes to the platform but must not turn up in a log line.
    for (const auto& line : m_log.lines()) EXPECT_EQ(line.text.find(GameSettings::TapTapClientSecret), std::string::npos);
}

TEST_F(LoginWindowTest, SettingsWithoutAWellFormedClientLeaveThePlatformUninitialisedAndTheButtonComesBack) {
    // The second pair is wrong in its id alone and the third in its secret alone, so the two parts
    // have to be checked separately.
    for (const auto& [id, secret] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"short", GameSettings::TapTapClientSecret}, {GameSettings::TapTapClientId, "not-forty-long!"}}) {
        EXPECT_FALSE(MainStatus::IsKeyText(id, MainStatus::c_clientIdLength) &&
                     MainStatus::IsKeyText(secret, MainStatus::c_clientSecretLength));
    }
    // Set before EnterMain, because MainStatus reads the settings when it is entered.
    GameSettings::TapTapClientSecret = "with a blank and not forty letters long";
    StartServers();
    EnterMain();
    EXPECT_FALSE(engine::TapTapLogin::IsInitialised());
    EXPECT_TRUE(m_log.Contains("client id or secret in the settings is missing or malformed"));
    // The tap is still accepted; the platform answers it with an error, and that brings the button
    // back.
    ASSERT_TRUE(TapLogin());
    Frames(10);
    EXPECT_TRUE(ButtonShown());
    EXPECT_TRUE(m_log.Contains("Login Error:40001 desc:not initialised"));
}

TEST_F(LoginWindowTest, NewPlayerSignsInByTapAndTheShortFadeEntersGameStatus) {
    engine::TapTapLogin::ScriptUser("taptap-user-1");
    StartServers();
    EnterMain();
    ASSERT_TRUE(TapLogin());
    ASSERT_TRUE(Until([] { return engine::TapTapLogin::calls().logins > 0; }));
    EXPECT_FALSE(ButtonShown());
    // The token is read first. None is found, so the sign-in panel is opened.
    EXPECT_EQ(engine::TapTapLogin::calls().tokenReads, 1);
    EXPECT_EQ(engine::TapTapLogin::calls().lastPermissions, std::vector<std::string>{"public_profile"});
    EXPECT_EQ(engine::TapTapLogin::calls().lastLoginType, engine::TapTapLoginType::TapTap);
    ASSERT_TRUE(Until([] { return InGame(); }));
    EXPECT_EQ(engine::TapTapLogin::calls().logins, 1);

    // The platform's user id becomes the account name, with an empty password.
    EXPECT_EQ(StorageHelper::Account()->Account, "taptap-user-1");
    EXPECT_EQ(StorageHelper::Account()->Password, "");
    EXPECT_EQ(engine::TapTapLogin::calls().logouts, 1);  // signed out right after the user was read
    EXPECT_FALSE(engine::TapTapLogin::HasToken());
    ASSERT_TRUE(servers->account.FindAccount("taptap-user-1"));
    // The steps of a new player; a returning one also passes 0.9, as the last test shows.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 1.0f}));
    // The slider followed each step as it was reported, not just the last one.
    EXPECT_EQ(sliderSeen, progress);
    EXPECT_FLOAT_EQ(ApplicationStatusManager::s_fadeInTime, 0.25f);
    EXPECT_FLOAT_EQ(ApplicationStatusManager::s_afterInDelayTime, 0.05f);
    EXPECT_FLOAT_EQ(ApplicationStatusManager::s_fadeOutTime, 0.2f);
    EXPECT_EQ(UIManager::GetUI("LoginWindow"), nullptr);  // closed with MainStatus
    EXPECT_GT(PlayerStorage::Instance()->Gold(), 0);
}

TEST_F(LoginWindowTest, ProgressAtOneSwitchesOnceAndBelowOneOnlyMovesTheSlider) {
    StartServers();
    EnterMain();
    int entries = 0;
    ApplicationStatusManager::OnStatusChangeCallBack.Add(this, [&](IApplicationStatus*) { ++entries; });
    // Called directly, with no sign-in behind it, to look at the window's own reaction to a
    // progress value.
    Login()->OnLoginProgress(0.6f);
    EXPECT_FLOAT_EQ(Login()->sliderProgress->value(), 0.6f);
    Frames(60);
    EXPECT_EQ(entries, 0);
    Login()->OnLoginProgress(1.0f);
    // A repeated 1.0 must not start a second switch; the single entry counted below shows that.
    Login()->OnLoginProgress(1.0f);
    Frames(60);
    EXPECT_TRUE(InGame());
    EXPECT_EQ(entries, 1);
    ApplicationStatusManager::OnStatusChangeCallBack.Remove(this);
}

TEST_F(LoginWindowTest, AValidTokenSkipsTheSignInPanel) {
    StartServers();
    engine::TapTapLogin::ScriptUser("taptap-keeper");
    // With a token at hand the user is read straight away, so there is one user read and no panel.
    engine::TapTapLogin::ScriptToken(true);
    EnterMain();
    ASSERT_TRUE(TapLogin());
    ASSERT_TRUE(Until([] { return InGame(); }));
    EXPECT_EQ(engine::TapTapLogin::calls().logins, 0);
    EXPECT_EQ(engine::TapTapLogin::calls().userReads, 1);
    EXPECT_EQ(StorageHelper::Account()->Account, "taptap-keeper");
}

TEST_F(LoginWindowTest, EveryFailureBringsTheButtonBack) {
    using Outcome = engine::TapTapLogin::LoginOutcome;
    struct Case {
        const char* name;
        std::function<void(peers::LocalServers&)> script;
        const char* log;     // a log line that must appear, or empty
        const char* notice;  // a notice that must show, or empty
    } cases[] = {
        {"cancel", [](peers::LocalServers&) { engine::TapTapLogin::ScriptLogin(Outcome::Cancel); }, "Login Cancel", ""},
        {"platform error",
         [](peers::LocalServers&) { engine::TapTapLogin::ScriptLogin(Outcome::Error, {7, "network down"}); },
         "Login Error:7 desc:network down", ""},
        {"platform error without object",
         [](peers::LocalServers&) { engine::TapTapLogin::ScriptLogin(Outcome::ErrorWithoutObject); }, "Login Error", ""},
        {"user read fails",
         [](peers::LocalServers&) { engine::TapTapLogin::ScriptUserError(engine::TapTapError{9, "no profile"}); },
         "Error:9 Descrption:no profile", ""},
        {"account refused",
         [](peers::LocalServers& s) { s.account.Script(peers::AccountScript::WrongPassword()); }, "",
         "Unregistered account or wrong password!"},
        {"challenge refused",
         [](peers::LocalServers& s) { s.account.Script(peers::AccountScript::BadChallenge()); }, "",
         "network error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp for this test, so it is undone first. A case thus starts
        // with fresh servers and windows, and gtest's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        // Cleared so that a line from an earlier case cannot satisfy this one.
        m_log.Clear();
        StartServers();
        c.script(*servers);
        EnterMain();
        ASSERT_TRUE(TapLogin());
        // Frames for the tap to take the button away; otherwise the wait below could be met by the
        // button not yet hidden.
        Frames(4);
        ASSERT_TRUE(Until([] { return ButtonShown(); }));
        if (c.log[0]) {
            EXPECT_TRUE(m_log.Contains(c.log));
        }
        if (c.notice[0]) {
            EXPECT_TRUE(Noticed(c.notice));
        }
        // The button alone would not tell a failure from a sign-in that went on behind it.
        EXPECT_FALSE(InGame());
        // The button works again: this time the sign-in goes through.
        servers->account.ClearScript();
        engine::TapTapLogin::ScriptLogin(Outcome::Success);
        engine::TapTapLogin::ScriptUserError(std::nullopt);
        Frames(60);  // the notice lets input back on
        ASSERT_TRUE(TapLogin());
        EXPECT_TRUE(Until([] { return InGame(); }));
    }
}

TEST_F(LoginWindowTest, ABannedAccountStopsWithTheNoticeAndTheButtonBack) {
    peers::GamePlayer banned;
    // The same id stands in the account seed below; it leads the sign-in to this banned role.
    banned.roleId = 777;
    banned.banned = true;
    banned.role.Name = "banned";
    StartServers({banned}, {peers::AccountSeed{"taptap-banned", "", "banned", 777}});
    engine::TapTapLogin::ScriptUser("taptap-banned");
    EnterMain();
    ASSERT_TRUE(TapLogin());
    Frames(6);
    ASSERT_TRUE(Until([] { return ButtonShown(); }));
    EXPECT_TRUE(Noticed("your account is banning"));
    EXPECT_FALSE(InGame());
    // The ban is found after the 0.6 step, so neither 0.9 nor 1.0 is reported and no switch
    // starts.
    EXPECT_FLOAT_EQ(Login()->sliderProgress->value(), 0.6f);  // left where it stopped
}

TEST_F(LoginWindowTest, ANewPlayerStartsTheGuideAtItsFirstStepAndAReturningOneResumesAtTheSavedStep) {
    struct Case {
        int guide;         // the saved guide number on the server; -1: a new player
        // Not simply the saved number plus one: 5 leads to 6, 7 to 8 and 10 to 11, but 9 stays at
        // 9 and 13 goes on to 15.
        const char* key;   // where the guide runs once GameStatus is entered
    } cases[] = {{-1, "1"}, {7, "8"}, {5, "6"}, {9, "9"}, {10, "11"}, {13, "15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guide);
        TearDown();
        SetUp();
        if (c.guide < 0) {
            StartServers();
        } else {
            peers::GamePlayer back;
            back.roleId = 4242;
            back.role.Name = "back";
            back.role.Guide = c.guide;
            back.role.Gold = 1234;
            StartServers({back}, {peers::AccountSeed{"taptap-back", "", "back", 4242}});
            // Has to match the name in the account seed; with another name the sign-in would not
            // find the saved role.
            engine::TapTapLogin::ScriptUser("taptap-back");
        }
        EnterMain();
        ASSERT_TRUE(TapLogin());
        ASSERT_TRUE(Until([] { return InGame(); }));
        EXPECT_TRUE(GuideSyetem::Instance()->IsStart());
        EXPECT_EQ(GuideSyetem::Instance()->CurrentGuideKey(), c.key);
        if (c.guide >= 0) {
            // The 0.9 step is the one a new player does not have.
            EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 0.9f, 1.0f}));
            // The seeded amount, which shows that the saved role was loaded and not a new one
            // created.
            EXPECT_EQ(PlayerStorage::Instance()->Gold(), 1234);
        }
    }
}
