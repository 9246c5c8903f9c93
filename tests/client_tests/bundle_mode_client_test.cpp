/*
 * Runs the real client on asset bundles built during the test from the source tree's res folder.
 * Each test builds its sets into a work folder, starts local servers, and passes folder and
 * addresses to the client as arguments. While RunClient blocks, a LoginTapper signs in and a
 * function that posts itself to the engine watches for the moment to check or quit. Results are
 * gathered in local variables during the run and compared after it returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ClientFixture.h"
#include "assets/RecordManager.h"
#include "client/Client.h"
#include "assets/AssetsLoadType.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/BundleBuilder.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "game/EventHelper.h"
#include "ui/UIManager.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/peers/FileServer.h"
#include "support/peers/LocalServers.h"

namespace {

namespace fs = std::filesystem;

// Builds one set of res/HotUpdate: its version bundle, then its bundles and manifest.
void BuildSet(const std::string& kind, const std::string& out) {
    const std::string res = testsupport::SourceDir() + "/res";
    for (const std::string& description : {"HotUpdate/" + kind + "-version.json", kind == "shipped" ? std::string("HotUpdate/bundles.json") : "HotUpdate/" + kind + ".json"}) {
        auto built = engine::BundleBuilder::Build(res, out, description);
        ASSERT_TRUE(built.ok) << description << ": " << built.error;
    }
}

using BundleClientTest = ClientFixture;

TEST_F(BundleClientTest, StartsInBundleModeUpdatesFromTheLocalServerAndLogsIn) {
    // A sibling of the data root rather than a folder inside it. It is removed first, so files of
    // an earlier run cannot satisfy the checks.
    const std::string work = engine::Application::root() + "-work";
    fs::remove_all(work);
    BuildSet("shipped", work + "/shipped");
    // The platform and version folders become part of the request path, as in
    // "/Android/1.0.0/notice" below.
    BuildSet("server", work + "/server/Android/1.0.0");
    peers::FileServer files({0, work + "/server", nullptr});
    peers::LocalServers servers;

    std::string error;
    auto o = ParseClientOptions({"--res", testsupport::SourceDir() + "/res", "--data", work + "/data", "--seconds", "20",
                                 "--account-server", servers.account.Url(), "--game-server", servers.game.Address(),
                                 "--bundles", work + "/shipped", "--hot-update", files.Url()},
                                error);
    ASSERT_TRUE(o) << error;
    // The run ends once the login (started by a tap) is through and the update is installed.
    LoginTapper tapper;
    bool loggedIn = false;
    // Only the address of token matters: it is the owner under which the listener is added and
    // later removed.
    int token = 0;
    // Once progress has reached 1 the flag stays set, whatever values follow.
    EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(&token, [&](float p) { loggedIn = loggedIn || p >= 1.0f; }));
    // Posts itself again until both conditions hold. It is captured by reference and must outlive
    // the run. If a condition never holds, the 20 seconds given above end the run.
    std::function<void()> poll = [&] {
        if (loggedIn && RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", false))
            engine::Application::Quit();
        else
            engine::Engine::Post(poll);
    };
    engine::Engine::Post(poll);
    EXPECT_EQ(RunClient(*o), 0);
    // The listener refers to locals of this test, so it has to be gone before they are.
    EventHelper::Off(GameEvents::LoginProgress, Callback<float>::Bind(&token, [](float) {}));

    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(tapper.errors, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(work + "/data/persistent/Resources/notice"));
    EXPECT_TRUE(fs::exists(work + "/data/streaming/version"));
    std::vector<std::string> bundles;
    // Leaves out requests for version and StreamingAssets files, so what remains are the bundle
    // downloads. Exactly one is expected, which shows that the other bundles were not fetched
    // again.
    for (const std::string& g : files.Gets())
        if (g.find("/version") == std::string::npos && g.find("/StreamingAssets") == std::string::npos) bundles.push_back(g);
    EXPECT_EQ(bundles, (std::vector<std::string>{"/Android/1.0.0/notice"}));
    fs::remove_all(work);
}

// Windows of the later screens open from the shipped bundles once the player is in.
TEST_F(BundleClientTest, LaterScreensOpenFromTheShippedBundles) {
    const std::string work = engine::Application::root() + "-work";
    fs::remove_all(work);
    BuildSet("shipped", work + "/shipped");
    peers::LocalServers servers;

    std::string error;
    // No --hot-update is given here, so the windows have to come from the shipped set.
    auto o = ParseClientOptions({"--res", testsupport::SourceDir() + "/res", "--data", work + "/data", "--seconds", "20",
                                 "--account-server", servers.account.Url(), "--game-server", servers.game.Address(),
                                 "--bundles", work + "/shipped"},
                                error);
    ASSERT_TRUE(o) << error;
    const std::vector<std::string> windows = {"RuinsWindow",      "StorageRoomWindow", "TaskWindow",
                                              "MailWindow",       "SettingWindow",     "RelicShowWindow",
                                              "RelicPromoteWindow"};
    LoginTapper tapper;
    testsupport::LogCapture log;
    bool loggedIn = false;
    bool bundleMode = false;
    std::vector<std::string> opened;
    std::vector<std::string> errors;
    int token = 0;
    EventHelper::On(GameEvents::LoginProgress, Callback<float>::Bind(&token, [&](float p) { loggedIn = loggedIn || p >= 1.0f; }));
    std::function<void()> poll = [&] {
        // Before the login is through, the only work is to post the check again.
        if (!loggedIn) {
            engine::Engine::Post(poll);
            return;
        }
        // Read while the client is running, and checked after the run.
        bundleMode = ResourceManager::LoadType() == AssetsLoadType::AssetBundle;
        // Drops what start-up and login logged, so the errors copied below come from opening the
        // windows. They are copied before Quit, which keeps shutdown messages out as well.
        log.Clear();
        for (const std::string& name : windows) {
            UIManager::OpenUIWindow(name);
            // Only windows that UIManager can return afterwards are recorded, so a window that
            // fails to open shows up as a gap when the list is compared with windows.
            if (UIManager::GetUI(name)) opened.push_back(name);
        }
        errors = log.Errors();
        engine::Application::Quit();
    };
    engine::Engine::Post(poll);
    EXPECT_EQ(RunClient(*o), 0);
    EventHelper::Off(GameEvents::LoginProgress, Callback<float>::Bind(&token, [](float) {}));

    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(bundleMode);
    EXPECT_EQ(opened, windows);
    EXPECT_EQ(errors, std::vector<std::string>{});
    fs::remove_all(work);
}

}  // namespace
