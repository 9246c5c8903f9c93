/*
 * Tests the client from its command line down to a finished run. The first two tests use only the
 * parser and ClientMain, without a fixture, and compare messages and exit statuses exactly. The
 * others call RunClient on real or deliberately broken scenes and watch it through callbacks,
 * standard error or the files it writes. Tests that run the client more than once call ResetAll
 * between runs, since the framework keeps its state in statics.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include <nlohmann/json.hpp>
#include "game/EventHelper.h"
#include "support/SourceTree.h"
#include "support/peers/LocalServers.h"

namespace {

std::string sourceDir() { return testsupport::SourceDir(); }

// Options for a short run of 30 frames on the virtual clock, with the test's own data folder.
// Callers change the mode or the output files on the returned copy.
ClientOptions optionsFor(const std::string& scene) {
    std::string error;
    // The login goes to a closed port: these runs only start the client.
    auto o = ParseClientOptions({"--res", sourceDir() + "/res", "--scene", scene, "--data",
                                 engine::Application::root(), "--frames", "30", "--virtual-clock",
                                 "--account-server", "http://127.0.0.1:9/", "--game-server", "127.0.0.1:9"},
                                error);
    EXPECT_TRUE(o) << error;
    return *o;
}

// Returns the full path, which the caller passes on as the scene. The stream is a temporary, so
// the file is flushed and closed at the end of that statement, before any client opens it.
std::string writeScene(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(engine::Application::root());
    std::string path = engine::Application::root() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

using ClientTest = ClientFixture;

}  // namespace

// Each row holds the arguments and the exact message expected. The rows for --game-server mark the
// edges of a valid port: 0 and 65536 are refused, as are an empty host and a port with a letter in
// it. An IPv6 host is accepted in square brackets.
TEST(ClientOptions, ParsesAndRefusesArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty when accepted
    } cases[] = {
        {{"--frames", "10", "--mode", "QA"}, ""},
        {{"--seconds", "1.5"}, ""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames"},
        {{"--frames", "-1"}, "--frames needs a whole number of frames"},
        {{"--seconds", "1s"}, "--seconds needs a number of seconds"},
        {{"--mode", "Debug"}, "--mode must be Developing, QA or Release"},
        {{"--bogus"}, "unknown argument --bogus"},
        {{"--account-server", "https://accounts.example/login"}, ""},
        {{"--account-server", "accounts.example"}, "--account-server needs an http:// or https:// URL"},
        {{"--game-server", "127.0.0.1:18081"}, ""},
        {{"--game-server", "[::1]:9"}, ""},
        {{"--game-server", "127.0.0.1"}, "--game-server needs HOST:PORT"},
        {{"--game-server", "host:0"}, "--game-server needs HOST:PORT"},
        {{"--game-server", "host:65536"}, "--game-server needs HOST:PORT"},
        {{"--game-server", ":80"}, "--game-server needs HOST:PORT"},
        {{"--game-server", "host:8a"}, "--game-server needs HOST:PORT"},
        {{"--dump-ui", "ui.json", "--screenshot", "screen.png"}, ""},
        {{"--screenshot"}, "--screenshot needs a value"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = ParseClientOptions(c.args, error);
        // A result and a message exclude each other: options come back exactly when the error text
        // stays empty.
        EXPECT_EQ(o.has_value(), std::string(c.error).empty()) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto o = ParseClientOptions({"--frames", "10", "--mode", "QA"}, error);
    // Whole numbers are stored converted, while the mode and the addresses keep the text they were
    // given.
    EXPECT_EQ(*o->frames, 10);
    EXPECT_EQ(*o->mode, "QA");
    o = ParseClientOptions({"--game-server", "game.example:7000", "--account-server", "http://a.example/"}, error);
    EXPECT_EQ(*o->gameServer, "game.example:7000");
    EXPECT_EQ(*o->accountServer, "http://a.example/");
}

// The third row ends in a --frames without a value and still succeeds, so --help takes effect
// before the rest of the line is judged. "--help=yes" is not a form of --help but an unknown
// argument.
TEST(ClientOptions, HelpGoesToStandardOutputAndABadArgumentToStandardErrorWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* fault;  // the line before the usage on standard error; empty: the usage on standard output
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--frames", "10", "--help", "--frames"}, 0, ""},
        {{"--bogus"}, 2, "museum: unknown argument --bogus\n"},
        {{"--help=yes"}, 2, "museum: unknown argument --help=yes\n"},
        {{"--frames"}, 2, "museum: --frames needs a value\n"},
    };
    const std::string usage = ClientUsage();
    // rfind with start position 0 can only match at the beginning, which makes this a prefix test.
    EXPECT_EQ(usage.rfind("usage: museum [--res DIR]", 0), 0u) << usage;
    EXPECT_NE(usage.find("[--help]"), std::string::npos) << usage;
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(ClientMain(c.args, out, err), c.status) << c.args[0];
        const std::string fault = c.fault;
        // Only one stream is written in each case. Help puts the usage alone on standard output; a
        // fault puts its message and then the usage on standard error.
        EXPECT_EQ(out.str(), fault.empty() ? usage : "") << c.args[0];
        EXPECT_EQ(err.str(), fault.empty() ? "" : fault + usage) << c.args[0];
    }
}

TEST_F(ClientTest, RunsTheFirstSceneInEachModeIntoTheLoginWindow) {
    for (const char* mode : {"Release", "Developing", "QA"}) {
        // SetUp ran once for the whole test, so each mode needs its own reset to start from the
        // same state.
        ResetAll();
        ClientOptions o = optionsFor("Scenes/Main.json");
        o.mode = mode;
        // Remembers that the window was seen on some update, since it need not be open at the end
        // of the run.
        bool loginShown = false;
        int token = 0;
        ApplicationManager::s_OnApplicationUpdate.Add(&token, [&] {
            // Only MainStatus opens it.
            loginShown = loginShown || UIManager::GetUI("LoginWindow") != nullptr;
        });
        EXPECT_EQ(RunClient(o), 0) << mode;
        // The callback refers to loginShown, which ends with this pass of the loop.
        ApplicationManager::s_OnApplicationUpdate.Remove(&token);
        EXPECT_TRUE(loginShown) << mode;
    }
}

// The cases fail at successive stages: opening the file, parsing it, finding the component class,
// setting a value, and finding an ApplicationManager among the objects. Each must end with status
// 1 and a message holding both the path and the fault.
TEST_F(ClientTest, BadSceneFilesAreNamedWithTheFaultAndExitNonZero) {
    struct Case {
        const char* file;
        const char* text;  // null: do not create the file
        const char* fault;
    } cases[] = {
        {"missing.json", nullptr, "cannot be opened"},
        {"broken.json", "{\"objects\": [", "not valid JSON"},
        {"unknown.json", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "no component class named Nope"},
        {"badvalue.json",
         R"({"objects": [{"name": "a", "components": [{"type": "ApplicationManager", "values": {"m_AppMode": 3}}]}]})",
         "m_AppMode"},
        {"empty.json", R"({"objects": []})", "holds no ApplicationManager"},
    };
    for (const auto& c : cases) {
        ResetAll();
        // A null text gives the path without creating the file, which is what the missing case
        // needs.
        std::string path = c.text ? writeScene(c.file, c.text) : engine::Application::root() + "/" + c.file;
        ::testing::internal::CaptureStderr();
        int rc = RunClient(optionsFor(path));
        // Ends the capture started before the run, so this has to come before the checks print
        // anything.
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1) << c.file;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    }
}

TEST_F(ClientTest, DefaultSceneSignsInByTapToTheLocalServersAndEntersTheGame) {
    peers::LocalServers servers;
    peers::GameServer& game = servers.game;
    peers::AccountServer& accounts = servers.account;

    std::string error;
    // No --scene is passed, so the client picks its default scene.
    auto o = ParseClientOptions({"--res", sourceDir() + "/res", "--data", engine::Application::root(), "--seconds",
                                 "20", "--account-server", accounts.Url(), "--game-server", game.Address()},
                                error);
    ASSERT_TRUE(o) << error;
    // The run ends as soon as the game status is entered (the bound is only a guard).
    LoginTapper tapper;
    int token = 0;
    ApplicationManager::s_OnApplicationUpdate.Add(&token, [] {
        // Checked on every update, so the run stops at the first one that sees the game status
        // instead of using up its 20 seconds.
        if (ApplicationStatusManager::s_currentAppStatusName == std::string("GameStatus")) engine::Application::Quit();
    });
    EXPECT_EQ(RunClient(*o), 0);
    ApplicationManager::s_OnApplicationUpdate.Remove(&token);
    // Together with the single login counted by the server, this shows that one tap led to one
    // sign-in.
    EXPECT_EQ(tapper.taps, 1);
    EXPECT_EQ(tapper.errors, std::vector<std::string>{});
    // The whole sequence is compared, so a missing, repeated or reordered progress value fails the
    // test.
    EXPECT_EQ(tapper.progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 1.0f}));  // a new player
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, std::optional<std::string>("GameStatus"));
    EXPECT_EQ(accounts.Stats().logins, 1);
}

TEST_F(ClientTest, WritesTheUiTreeAndTheScreenWhenItStops) {
    ResetAll();
    ClientOptions o = optionsFor("Scenes/Main.json");
    // Both files are written when the run stops, so they are read only after RunClient has
    // returned.
    o.dumpUi = engine::Application::root() + "/ui.json";
    o.screenshot = engine::Application::root() + "/screen.png";
    EXPECT_EQ(RunClient(o), 0);
    const auto dump = engine::ReadWholeFile(*o.dumpUi);
    ASSERT_TRUE(dump);
    EXPECT_TRUE(nlohmann::json::parse(*dump).contains("canvases"));
    const auto png = engine::ReadWholeFile(*o.screenshot);
    ASSERT_TRUE(png);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(png->substr(1, 3), "PNG");
    // The parent folders do not exist, so the file cannot be created there.
    o.screenshot = engine::Application::root() + "/no/such/folder/screen.png";
    ResetAll();
    EXPECT_EQ(RunClient(o), 1);  // a capture that cannot be written fails the run
}
