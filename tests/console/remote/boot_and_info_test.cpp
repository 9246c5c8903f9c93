/*
 * Covers the triggers that open the remote console, the table of application information, and the
 * text form of log records. Triggers are armed by Init and polled by OnUpdate; injected input
 * needs an engine frame in between before a poll can see it. Triggers and information entries live
 * in static lists, which the fixtures clear before and after each test.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "console/remote/AppInfoService.h"
#include "console/remote/ConsoleBootManager.h"
#include "console/remote/ConsoleMessages.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"

using namespace RemoteConsole;

namespace {

class BootTest : public ::testing::Test {
protected:
    void SetUp() override { ConsoleBootManager::bootFunctions.clear(); }
    void TearDown() override { ConsoleBootManager::bootFunctions.clear(); }
};

// Puts down a single finger. The y coordinate grows upwards, so the top of the screen has the
// large values.
void touchAt(float x, float y) {
    engine::Touch t;
    t.position = engine::Vector2{x, y};
    engine::Input::InjectTouches({t});
}

}  // namespace

TEST_F(BootTest, NothingArmedNothingRuns) {
    testsupport::LogCapture log;
    ConsoleBootManager::OnUpdate();
    ConsoleBootManager::OnGUI();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BootTest, KeyChordFiresOnce) {
    int calls = 0;
    testsupport::LogCapture log;
    ConsoleBootManager::Init(nullptr, [&] { ++calls; });
    // One Init arms two triggers, one for the keyboard and one for touch.
    EXPECT_EQ(ConsoleBootManager::bootFunctions.size(), 2u);
    EXPECT_TRUE(log.Contains("types.cout:2"));
    EXPECT_TRUE(log.Contains("KeyboardBootConsole.init"));
    engine::Input::InjectKey("f12", true);
    engine::Input::InjectKey("a", true);
    // f12 and a are down but the shift key is not, so the poll after this frame must not fire.
    engine::Engine::RunFrame(0.016f);
    ConsoleBootManager::OnUpdate();
    EXPECT_EQ(calls, 0);  // no shift
    engine::Input::InjectKey("left shift", true);
    engine::Engine::RunFrame(0.016f);
    // The keys stay down for five polls. A trigger remembers that it has fired, so the action runs
    // once.
    for (int i = 0; i < 5; ++i) ConsoleBootManager::OnUpdate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Of(engine::LogType::Log).size(), 3u);  // count, init, one trigger
}

TEST_F(BootTest, CornerTouchFiresInsideTheTopLeftNinth) {
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    struct Case {
        float x, y;
        bool fires;
    };
    // On a 1080 by 1920 screen the corner spans x from 0 to 360 and y from 1280 to 1920, with all
    // four borders excluded. So 359, 1281 fires, while x = 360, y = 1280, x = 0 and y = 1920 do
    // not.
    const Case cases[] = {{359, 1281, true}, {360, 1281, false}, {100, 1280, false}, {0, 1500, false}, {100, 1920, false}};
    for (const auto& c : cases) {
        // A trigger that has fired stays spent, so each case needs a new set, bound to its own
        // counter.
        ConsoleBootManager::bootFunctions.clear();
        int calls = 0;
        ConsoleBootManager::Init(nullptr, [&] { ++calls; });
        touchAt(c.x, c.y);
        engine::Engine::RunFrame(0.016f);
        ConsoleBootManager::OnUpdate();
        ConsoleBootManager::OnUpdate();
        EXPECT_EQ(calls, c.fires ? 1 : 0) << c.x << "," << c.y;
    }
    // Two fingers never fire.
    ConsoleBootManager::bootFunctions.clear();
    int calls = 0;
    ConsoleBootManager::Init(nullptr, [&] { ++calls; });
    engine::Touch a, b;
    // Both fingers are inside the corner, so their number alone keeps the trigger from firing.
    a.position = b.position = engine::Vector2{100, 1500};
    b.fingerId = 1;
    engine::Input::InjectTouches({a, b});
    engine::Engine::RunFrame(0.016f);
    ConsoleBootManager::OnUpdate();
    EXPECT_EQ(calls, 0);
}

TEST_F(BootTest, TriggerWithoutActionStillMarksFired) {
    // The action is empty here; the trigger must skip the call and still record that it fired.
    ConsoleBootManager::Init(nullptr, nullptr);
    touchAt(100, 1500);
    engine::Engine::RunFrame(0.016f);
    ConsoleBootManager::OnUpdate();
    bool touchFired = false;
    // The list holds the triggers by their base type, so the cast picks out the touch trigger,
    // whose flag is checked.
    for (const auto& f : ConsoleBootManager::bootFunctions)
        if (auto* t = dynamic_cast<TouchScreenBootConsole*>(f.get())) touchFired = t->isBoot;
    EXPECT_TRUE(touchFired);
}

TEST_F(BootTest, SecondInitArmsASecondSet) {
    ConsoleBootManager::Init(nullptr, nullptr);
    ConsoleBootManager::Init(nullptr, nullptr);
    // Init adds to the list and does not replace it: 2 + 2 = 4. Code that wants a fresh set must
    // clear the list first.
    EXPECT_EQ(ConsoleBootManager::bootFunctions.size(), 4u);
}

class InfoTest : public ::testing::Test {
protected:
    void SetUp() override { AppInfoService::infoDatas.clear(); }
    void TearDown() override { AppInfoService::infoDatas.clear(); }
};

TEST_F(InfoTest, AddAndUpdateEntries) {
    testsupport::LogCapture log;
    AppInfoService::AddInfoValue("G", "L", "k", std::string("v"));
    // The same path and type update the existing entry, so the list does not grow.
    AppInfoService::AddInfoValue("G", "L", "k", std::string("v"));
    ASSERT_EQ(AppInfoService::infoDatas.size(), 1u);
    // Values are stored as serialised text, which is why a string keeps its quotes.
    EXPECT_EQ(AppInfoService::infoDatas[0].value, "\"v\"");
    EXPECT_EQ(AppInfoService::infoDatas[0].ToString(), "G/L/k :\"v\"");

    // An entry keeps the type of its first value. A different type is reported and the old value
    // stays.
    AppInfoService::AddInfoValue("G", "L", "k", int32_t(3));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], " Path:G/L/k already have value Type:System.String can not set Value Type:System.Int32");
    EXPECT_EQ(AppInfoService::infoDatas[0].value, "\"v\"");

    AppInfoService::AddInfoValue("G", "L", "k", std::string("v"), "described");
    EXPECT_EQ(AppInfoService::infoDatas[0].discription, "described");
    // An empty description means no change, so it does not erase the earlier one.
    AppInfoService::AddInfoValue("G", "L", "k", std::string("v"), "");
    EXPECT_EQ(AppInfoService::infoDatas[0].discription, "described");

    // An empty part of the path is refused, and so is an optional without a value. Each logs one
    // error, which with the type error above makes three, and neither adds an entry.
    AppInfoService::AddInfoValue("", "L", "k", std::string("v"));
    AppInfoService::AddInfoValue("G", "L", "x", std::optional<std::string>());
    ASSERT_EQ(log.Errors().size(), 3u);
    EXPECT_EQ(log.Errors()[1], "typeName or label or key cant be null");
    EXPECT_EQ(log.Errors()[2], "value cant be null! typeName:G label:L key:x");
    EXPECT_EQ(AppInfoService::infoDatas.size(), 1u);
    ASSERT_NE(AppInfoService::GetShowInfoData("G", "L", "k"), nullptr);
    EXPECT_EQ(AppInfoService::GetShowInfoData("G", "L", "x"), nullptr);
}

TEST_F(InfoTest, CollectedTablesKeepTheirOrder) {
    AppInfoCollecter::CreateSystemInfo();
    AppInfoCollecter::CreateEngineInfo();
    ASSERT_FALSE(AppInfoService::infoDatas.empty());
    // Entries stay in the order they were added: the system table is created first, so it supplies
    // the first entry and the engine table the last.
    EXPECT_EQ(AppInfoService::infoDatas.front().GetPath(), "System Info/Device/UniqueIdentifier");
    EXPECT_EQ(AppInfoService::infoDatas.back().GetPath(), "Engine Info/App/AntiAliasing");
    const auto* tex = AppInfoService::GetShowInfoData("System Info", "Graphics", "Max Tex Size");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->valueTypeStr, "System.Int32");
    // Checks the total of both tables, so adding or removing an information row means changing
    // this sum of 52.
    EXPECT_EQ(AppInfoService::infoDatas.size(), 32u + 20u);
}

TEST(LogDataText, TimeIndexAndTrace) {
    LogData d;
    d.index = 7;
    // Time is counted in units of 100 ns, 10,000,000 to the second. The first part is 13:05:09, or
    // 47109 seconds; the hundred whole days added to it must drop out of the text.
    d.logTime = (int64_t(13) * 3600 + 5 * 60 + 9) * 10'000'000 + 86400LL * 10'000'000 * 100;
    d.condition = "hi";
    EXPECT_EQ(d.ToString(), "[13:05:09] [7] hi");
    d.stackTrace = "at x";
    // The trace goes on a line of its own, and an empty trace adds no line break, as the check
    // before shows.
    EXPECT_EQ(d.ToString(), "[13:05:09] [7] hi\nat x");
}
