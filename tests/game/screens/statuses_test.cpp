// Each game status opens its one window by name when entered.
#include <gtest/gtest.h>

#include "app/ApplicationStatusManager.h"
#include "game/screens/GuideSyetem.h"
#include "support/UpwardFakes.h"


TEST(GameStatuses, EachStatusOpensItsWindow) {
    struct Case {
        const char* status;
        const char* window;
    } cases[] = {{"MainStatus", "LoginWindow"},          {"GameStatus", "MajorGameWindow"},
                 {"StorageRoomStatus", "StorageRoomWindow"}, {"RuinsStatus", "RuinsWindow"},
                 {"TaskStatus", "TaskWindow"},          {"RelicLootStatus", "RelicLootViewerWindow"},
                 {"ExcavateLootStatus", "ExcavateLootDisplayWindow"}, {"ExcavateStatus", "ExcavateLootWindow"}};
    for (const Case& c : cases) {
        std::vector<std::string> opened;
        testsupport::FakeWindowHost host;
        // Records the name and returns null, so no real window is built; the status only has to
        // ask for the right one.
        host.OpenUIWindowFn = [&](const std::string& name) -> UIWindowBase* {
            opened.push_back(name);
            return nullptr;
        };
        // The current status and the guide are static state, so both are cleared before each case;
        // otherwise a case would start from the status the one before it entered.
        ApplicationStatusManager::ResetForTests();
        GuideSyetem::SetInstance(nullptr);
        ApplicationStatusManager::EnterStatus(c.status, false);
        EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, std::optional<std::string>(c.status));
        // Comparing the whole vector also fails when a status opens no window or a second one.
        EXPECT_EQ(opened, std::vector<std::string>{c.window}) << c.status;
    }
    // Keeps the last case's status from reaching later tests in the same process.
    ApplicationStatusManager::ResetForTests();
    GuideSyetem::SetInstance(nullptr);
}
