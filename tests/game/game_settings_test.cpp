// The connection settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "game/GameSettings.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"

namespace {

// Checks which values a load of the JSON settings replaces, which it leaves, and what a failed
// load does. The settings are static, so the fixture resets them on both sides of each test to
// keep one test's values out of the next.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { GameSettings::Reset(); }
    void TearDown() override { GameSettings::Reset(); }
    // The temporary stream closes at the end of its statement, so the text is in the file before
    // the path is returned. Each call overwrites the same file.
    std::string write(const std::string& text) {
        std::filesystem::create_directories(engine::Application::root());
        std::string path = engine::Application::root() + "/GameSettings.json";
        std::ofstream(path) << text;
        return path;
    }
};

}  // namespace

TEST_F(GameSettingsTest, ShippedFileNamesTheLocalServers) {
    ASSERT_TRUE(GameSettings::Load(testsupport::SourcePath("res/GameSettings.json")));
    EXPECT_EQ(GameSettings::AccountServerURL, GameSettings::c_defaultAccountServerURL);
    EXPECT_EQ(GameSettings::GameServerAddress, GameSettings::c_defaultGameServerAddress);
    EXPECT_EQ(GameSettings::RewardVideoSlotId.size(), 9u);
    EXPECT_EQ(GameSettings::FullScreenVideoSlotId.size(), 9u);
}

TEST_F(GameSettingsTest, AbsentKeysKeepTheirValues) {
    ASSERT_TRUE(GameSettings::Load(write(R"({"GameServerAddress": "10.0.0.2:7001"})")));
    EXPECT_EQ(GameSettings::GameServerAddress, "10.0.0.2:7001");
    EXPECT_EQ(GameSettings::AccountServerURL, GameSettings::c_defaultAccountServerURL);
}

TEST_F(GameSettingsTest, BadFilesChangeNothing) {
    testsupport::LogCapture log;
    GameSettings::GameServerAddress = "10.0.0.9:7009";
    // The third text has a usable address ahead of a key of the wrong type, so a load that stored
    // fields as it read them would fail here.
    for (const char* text : {"not json", "[1]", R"({"GameServerAddress": "x:1", "AccountServerURL": 5})"}) {
        EXPECT_FALSE(GameSettings::Load(write(text))) << text;
        EXPECT_EQ(GameSettings::GameServerAddress, "10.0.0.9:7009");
        EXPECT_EQ(GameSettings::AccountServerURL, GameSettings::c_defaultAccountServerURL);
    }
    EXPECT_FALSE(GameSettings::Load(engine::Application::root() + "/missing.json"));
    // The three bad texts and the absent file make four errors.
    EXPECT_EQ(log.Errors().size(), 4u);
}
