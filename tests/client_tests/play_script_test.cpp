/*
 * Checks the client's script mode from the command line to its exit status. The option tests call
 * the parser alone. The others run the whole client inside the test process against local account
 * and game servers, which each test creates and keeps alive for the run. RunScript turns a script
 * path into options, runs the client and hands back its status with the captured output and error
 * text, and the tests read those.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "engine/Application.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace {

using PlayScript = ClientFixture;

struct ScriptRun {
    int status;
    std::string out, err;
};

ScriptRun RunScript(const std::string& script, peers::LocalServers& servers) {
    std::string error;
    auto o = ParseClientOptions({"--res", testsupport::SourcePath("res"), "--data", engine::Application::root(),
                                 "--script", script, "--account-server", servers.account.Url(), "--game-server",
                                 servers.game.Address()},
                                error);
    EXPECT_TRUE(o) << error;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = RunClient(*o);
    // Braced initialisers run left to right, and each Get call also ends its capture, so a later
    // run in the same process can start new ones.
    ScriptRun r{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    return r;
}

peers::GameServerOptions ShippedRules() {
    peers::GameServerOptions o;
    o.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
    return o;
}

std::string WriteScript(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(engine::Application::root());
    const std::string path = engine::Application::root() + "/" + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // text is on disk before the path is returned.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(PlayOptions, PlayAndScriptAreOptionsOfTheirOwn) {
    std::string error;
    auto o = ParseClientOptions({"--play"}, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->play);
    o = ParseClientOptions({"--script", "road.txt"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(*o->script, "road.txt");
    EXPECT_FALSE(ParseClientOptions({"--script"}, error));
    EXPECT_EQ(error, "--script needs a value");
    EXPECT_FALSE(ParseClientOptions({"--play", "--script", "road.txt"}, error));
    EXPECT_EQ(error, "--play and --script exclude each other");
}

TEST_F(PlayScript, TheShippedMainRoadScriptPlaysToItsEnd) {
    peers::LocalServers servers(ShippedRules());
    const ScriptRun r = RunScript(testsupport::SourcePath("res/Scripts/MainRoad.txt"), servers);
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with position 0 can match only at the start, so this is a prefix test: the script's
    // first command is show, and it finds the login window with no script step before it.
    EXPECT_EQ(r.out.rfind("> show\nstatus: MainStatus\nLoginWindow\n", 0), 0u) << r.out;
    // Screens from along the road, in order, up to the last command.
    size_t at = 0;
    for (const char* seen : {"\nstatus: RelicLootStatus\n", "扩建成功", "\nSettleAfkWindow\n", "升星成功",
                             "\nTaskWindow\n", "\nMailInfoWindow\n", "> tap MailWindow/Button_Close\n> show\n"}) {
        // Each search starts where the previous match began, so the texts must appear in this
        // order; a text found only earlier in the output fails.
        at = r.out.find(seen, at);
        ASSERT_NE(at, std::string::npos) << seen << "\n" << r.out;
    }
    EXPECT_EQ(r.err.find("museum:"), std::string::npos) << r.err;
}

TEST_F(PlayScript, ATapOnNothingTappableEndsTheRunWithStatusOneNamingThePath) {
    peers::LocalServers servers(ShippedRules());
    const ScriptRun r = RunScript(WriteScript("bad.txt", "show\ntap NoSuchWindow/Button_Ok\nshow\n"), servers);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("museum: line 2: tap NoSuchWindow/Button_Ok: no such object; open windows: "),
              std::string::npos)
        << r.err;
    const std::string last = "> tap NoSuchWindow/Button_Ok\n";  // nothing runs after it
    // The last echo must also be the end of the output, so the third command was neither echoed
    // nor run.
    EXPECT_EQ(r.out.rfind(last), r.out.size() - last.size()) << r.out;
}

TEST_F(PlayScript, AScriptThatCannotBeOpenedIsNamed) {
    peers::LocalServers servers;
    const ScriptRun r = RunScript(engine::Application::root() + "/missing.txt", servers);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.txt: cannot be opened"), std::string::npos) << r.err;
}
