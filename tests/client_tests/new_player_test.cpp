// A data folder is one phone: the client run on a fresh folder signs in as a
// new player, and run again on the same folder as the same player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "engine/Application.h"
#include "engine/DeviceIdentifier.h"
#include "engine/FileIO.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace {

class NewPlayer : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        m_base = engine::Application::root();
        std::filesystem::create_directories(m_base);
        m_script = m_base + "/sign-in.txt";
        std::ofstream(m_script) << "tap LoginWindow/Image_Window_TapTap/Button_Login_TapTap\n";
        peers::GameServerOptions game;
        game.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        m_servers = std::make_unique<peers::LocalServers>(game);
    }
    void TearDown() override {
        m_servers.reset();
        engine::Application::SetRoot(m_base);
        ClientFixture::TearDown();
    }

    // Runs the client on the data folder `name` to the hall; returns the
    // game-login requests the game server received during the run.
    std::vector<std::string> SignInWith(const std::string& name) {
        ResetAll();
        const size_t before = m_servers->game.RequestTexts().size();
        std::string error;
        auto o = ParseClientOptions({"--res", testsupport::SourcePath("res"), "--data", m_base + "/" + name, "--script",
                                     m_script, "--account-server", m_servers->account.Url(), "--game-server",
                                     m_servers->game.Address()},
                                    error);
        EXPECT_TRUE(o) << error;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = RunClient(*o);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << err;
        const auto all = m_servers->game.RequestTexts();
        std::vector<std::string> logins;
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].rfind("_login", 0) == 0 || all[i].rfind("cCreateAccount", 0) == 0) logins.push_back(all[i]);
        return logins;
    }
    std::string DeviceOf(const std::string& name) const {
        return engine::ReadWholeFile(m_base + "/" + name + "/" + engine::c_deviceIdentifierFile)
            .value_or("<none>");
    }

    std::string m_base, m_script;
    std::unique_ptr<peers::LocalServers> m_servers;
};

}  // namespace

TEST_F(NewPlayer, TwoDataFoldersAreTwoPlayersAndOneFolderStaysOnePlayer) {
    EXPECT_EQ(SignInWith("phone-a"), (std::vector<std::string>{"_login  10001", "cCreateAccount player10001 "}));
    const std::string deviceA = DeviceOf("phone-a");
    EXPECT_EQ(SignInWith("phone-b"), (std::vector<std::string>{"_login  10002", "cCreateAccount player10002 "}));
    EXPECT_NE(DeviceOf("phone-b"), deviceA);
    // The second run of the first phone: the same player, no new role.
    EXPECT_EQ(SignInWith("phone-a"), std::vector<std::string>{"_login  10001"});
    EXPECT_EQ(DeviceOf("phone-a"), deviceA);
    const auto stats = m_servers->account.Stats();
    EXPECT_EQ(stats.accountsCreated, 2);
    EXPECT_EQ(stats.logins, 3);
}
