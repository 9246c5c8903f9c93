// The task screen against the local game server: list order, collecting a
// reward, the time-cut confirmation, the advert task, the daily count-down
// and the cells' bus subscriptions.
#include <gtest/gtest.h>

#include "ServerScreensFixture.h"
#include "game/TaskData.h"
#include "game/screens/TaskCell.h"
#include "game/screens/TaskWindow.h"
#include "game/screens/Tool.h"
#include "app/Timer.h"
#include "game/StorageHelper.h"

using namespace screenstest;

namespace {

// Opens the task screen for a player with chosen tasks and reads its list by row. A task is
// written as id, progress and state, where state 0 is running, 1 is finished with its reward
// waiting, and 2 is collected.
class TaskWindowTest : public ServerScreens {
protected:
    void Open(std::vector<peers::GameTask> daily, std::vector<peers::GameTask> major = {}) {
        peers::GamePlayer p;
        p.dailyTasks = std::move(daily);
        p.majorTasks = std::move(major);
        // The tasks are filled in before signing in, and the window opens last, so its first list
        // already holds them.
        SignIn(p);
        GameSettings::RewardVideoSlotId = "945000001";
        window = static_cast<TaskWindow*>(UIManager::OpenUIWindow("TaskWindow"));
        ASSERT_NE(window, nullptr);
    }
    ReusingScrollRect* List() { return window->m_TaskList.get(); }
    // Gives null when the list has no cell at that index.
    TaskCell* Cell(int i) { return dynamic_cast<TaskCell*>(List()->GetItem(i)); }
    // Each row as text: "major", "daily" or the task id.
    std::vector<std::string> Rows() {
        // Reads the list's data rather than its cells, so a row counts whether or not a cell shows
        // it. Header rows are known by their "Major" or "Daily" key; any other row has to carry a
        // TaskData under "TaskObj", or at and any_cast throw.
        std::vector<std::string> rows;
        for (const auto& row : List()->m_datas) {
            if (row.count("Major")) rows.push_back("major");
            else if (row.count("Daily")) rows.push_back("daily");
            else rows.push_back(std::to_string(std::any_cast<TaskData>(row.at("TaskObj")).cfgId));
        }
        return rows;
    }
    // Takes a task id or a header name as Rows spells it. An unknown one gives the number of rows,
    // an index one past the end.
    int RowOf(const std::string& id) {
        auto rows = Rows();
        return static_cast<int>(std::find(rows.begin(), rows.end(), id) - rows.begin());
    }
    engine::GameObject* Button(const std::string& id, const char* name) {
        TaskCell* cell = Cell(RowOf(id));
        // A task without a cell gives null here instead of a crash on its missing object.
        return cell ? Child(cell->gameObject(), std::string("Layout_Task_Cell/") + name) : nullptr;
    }
    // Frames of half a second, each with the timers' update (the application
    // manager's per-frame callback, which this fixture has no object for).
    static void HalfSeconds(int n) {
        // Two rounds make one second, so HalfSeconds(2) is one tick of the count-down.
        for (int i = 0; i < n; ++i) {
            Frames(1, 0.5f);
            Timer::Update();
        }
    }
    static size_t TaskUpdateListeners() { return Listeners<int, TaskData>("task_update"); }
    TaskWindow* window = nullptr;
};

}  // namespace

TEST_F(TaskWindowTest, ListsMajorTasksThenOneAdvertThenFinishedAndRunningDailyTasks) {
    // The daily tasks are given out of order on purpose. The advert 4 moves to the front, the
    // finished 1 follows, and the running 3 and 2 come last in the order given. Task 5 is already
    // collected, so it gets no row.
    Open({{3, 0, 0}, {2, 0, 0}, {1, 1, 1}, {4, 0, 0}, {5, 1, 2}}, {{101, 20, 1}, {102, 1, 0}});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"major", "101", "102", "daily", "4", "1", "3", "2"}));
    EXPECT_EQ(TextOf(Cell(0)->gameObject(), "Text_Major_Task"), "主线任务");
    EXPECT_EQ(TextOf(Cell(3)->gameObject(), "Text_Major_Task"), "每日任务");
    EXPECT_EQ(TextOf(Cell(3)->gameObject(), "Layout_Daily_Task/Text_Daily_Task_Time"), "刷新时间");
    // A finished major task: the loot button only.
    EXPECT_FALSE(Shown(Cell(1)->gameObject(), "Layout_Task_Cell/Button_Do"));
    // Task 101 is in state 1, so its reward can be collected and there is nothing left to do for
    // it.
    EXPECT_TRUE(Shown(Cell(1)->gameObject(), "Layout_Task_Cell/Button_Loot"));
    EXPECT_FALSE(Shown(Cell(RowOf("2"))->gameObject(), "Layout_Task_Cell/Button_Loot"));
    // The online task has no Do button; the excavation task has one with its text.
    EXPECT_FALSE(Shown(Cell(RowOf("2"))->gameObject(), "Layout_Task_Cell/Button_Do"));
    engine::GameObject* excavate = Cell(RowOf("3"))->gameObject();
    EXPECT_TRUE(Shown(excavate, "Layout_Task_Cell/Button_Do"));
    EXPECT_EQ(TextOf(excavate, "Layout_Task_Cell/Button_Do/Text_Do"), "前往");
    EXPECT_EQ(TextOf(excavate, "Layout_Task_Cell/Text_Progress (Advanced)"), "0/5");
    EXPECT_EQ(TextOf(excavate, "Layout_Task_Cell/Text_Effect"), "500");
    engine::GameObject* advert = Cell(RowOf("4"))->gameObject();
    EXPECT_EQ(TextOf(advert, "Layout_Task_Cell/Text_Effect"), "扩建时间减少600");
    // This reward cuts building time and pays no gold, so the gold icon would be wrong beside it.
    EXPECT_FALSE(Shown(advert, "Layout_Task_Cell/Image_Gold"));
    EXPECT_EQ(TextOf(Cell(RowOf("1"))->gameObject(), "Layout_Task_Cell/Text_Name"), "登录游戏");
}

TEST_F(TaskWindowTest, CollectsAGoldRewardAndRebuildsWithoutTheTask) {
    Open({{1, 1, 1}, {3, 0, 0}});
    ASSERT_NE(TapObject(Button("1", "Button_Loot")), nullptr);
    Frames(8);  // the press tween, then the request
    ASSERT_TRUE(WaitForRequest("cTaskLoot 1")) << testing::PrintToString(Requests());
    // The rebuild follows the server's answer, so the test pumps until task 1 is gone and only the
    // daily header and task 3 remain.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Rows() == std::vector<std::string>{"daily", "3"}; }))
        << testing::PrintToString(Rows());
    Frames(2);
    EXPECT_FALSE(IsOpen("LoadingWindow"));
    // The collected task stays in storage in state 2; it is only left out of the list.
    EXPECT_EQ(StorageHelper::Task()->GetTaskById(1)->state, 2);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"cTaskLoot 1"}));
}

TEST_F(TaskWindowTest, ATimeCutWithoutARunningUpgradeAsksFirst) {
    // A finished advert task whose reward is a time cut, for a player with no upgrade running that
    // it could shorten.
    Open({{4, 3, 1}});
    ASSERT_NE(TapObject(Button("4", "Button_Loot")), nullptr);
    Frames(8);
    ASSERT_TRUE(IsOpen("MessageBoxWindow"));
    // Nothing may reach the server until the player confirms.
    EXPECT_TRUE(Requests().empty());
    ASSERT_NE(Tap("PopUp/MessageBoxWindow/Image_Panel/Button_Confirm"), nullptr);
    Frames(8);
    ASSERT_TRUE(WaitForRequest("cTaskLoot 4")) << testing::PrintToString(Requests());
}

TEST_F(TaskWindowTest, TheAdvertTaskPlaysARewardedVideoAndTellsTheServer) {
    Open({{4, 0, 0}});
    ASSERT_NE(TapObject(Button("4", "Button_Do")), nullptr);
    Frames(5);
    // A single press has to load a single video.
    EXPECT_EQ(engine::AdvertNetwork::calls().rewardLoads.size(), 1u);
    // The server hears of the advert through its own request, which carries no task id.
    ASSERT_TRUE(WaitForRequest("cRewardAdCompleted")) << testing::PrintToString(Requests());
    ASSERT_TRUE(testsupport::PumpUntil([] { return !IsOpen("LoadingWindow"); }));
}

TEST_F(TaskWindowTest, ADoPressWhileAnAdvertPlaysOpensNoLoadingWindow) {
    Open({{4, 0, 0}});
    // Setting the flag by hand imitates a busy player without starting a video, so the load count
    // below has to stay at zero.
    AdvertisementHelper::Instance()->isPlaying = true;  // a video still loading or showing
    ASSERT_NE(TapObject(Button("4", "Button_Do")), nullptr);
    Frames(8);
    EXPECT_FALSE(IsOpen("LoadingWindow"));
    EXPECT_TRUE(engine::AdvertNetwork::calls().rewardLoads.empty());
}

TEST_F(TaskWindowTest, DailyCountDownShowsTheSpanTwiceThenCountsToZeroAndStops) {
    Open({{1, 1, 1}});
    TaskCell* header = Cell(RowOf("daily"));
    ASSERT_NE(header, nullptr);
    header->m_RefreshSpan = 5;  // as if set with 5 s left
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        // One second passes before each reading, so the eight readings run past the end of a
        // five-second span.
        HalfSeconds(2);
        shown.push_back(TextOf(header->gameObject(), "Layout_Daily_Task/Text_Daily_Task_Tick"));
    }
    // The first reading still shows the full 5, and each later one is a second less, so the sixth
    // reaches zero. The last two prove that it stays there and doesn't go negative.
    EXPECT_EQ(shown, (std::vector<std::string>{"00:00:05", "00:00:04", "00:00:03", "00:00:02", "00:00:01", "00:00:00",
                                               "00:00:00", "00:00:00"}));
}

TEST_F(TaskWindowTest, DailyHeaderStartsAtTheServersTimeToTheNextDayAndKeepsOneTimer) {
    Open({{1, 1, 1}});
    // Read once, right after the window opens; the later expectations are all worked out from this
    // one value.
    const int span = StorageHelper::Player()->DailyTaskRereshTimeSpan();
    TaskCell* header = Cell(RowOf("daily"));
    EXPECT_EQ(TextOf(header->gameObject(), "Layout_Daily_Task/Text_Daily_Task_Tick"), Tool::GetCountDown(span));
    window->OnTaskRefresh();
    Frames(2);
    // The refresh rebuilds the rows and may give the header another cell, so it is looked up
    // again.
    header = Cell(RowOf("daily"));
    HalfSeconds(2);
    // The first second after a rebuild shows the full span again, just as after opening.
    EXPECT_EQ(TextOf(header->gameObject(), "Layout_Daily_Task/Text_Daily_Task_Tick"), Tool::GetCountDown(span));
    HalfSeconds(2);  // one timer: one second off per second
    // A timer left over from before the rebuild would make the count run ahead of span - 1.
    EXPECT_EQ(TextOf(header->gameObject(), "Layout_Daily_Task/Text_Daily_Task_Tick"), Tool::GetCountDown(span - 1));
    UIManager::CloseUIWindow(window, false);
    // Timers are kept by name outside the window, so one that isn't stopped would go on ticking
    // for a cell that is no longer shown.
    EXPECT_FALSE(Timer::GetIsExistTimer(TaskCell::c_TimerName));
}

TEST_F(TaskWindowTest, CellsSubscribeOnceAcrossReuseAndLeaveTheBusOnClose) {
    Open({{1, 1, 1}, {3, 0, 0}, {2, 0, 0}}, {{101, 1, 0}});
    const size_t cells = List()->m_items.size();
    // Two headers, major task 101 and the daily tasks 1, 3 and 2 make six cells. Headers subscribe
    // as well, so the listeners equal the cells.
    EXPECT_EQ(cells, 6u);
    EXPECT_EQ(TaskUpdateListeners(), cells);
    // Each round rebuilds, closes and opens again. A cell that subscribed twice, or stayed on the
    // bus after closing, would break one of the counts.
    for (int i = 0; i < 3; ++i) {
        window->OnTaskRefresh();
        Frames(2);
        EXPECT_EQ(TaskUpdateListeners(), cells);
        UIManager::CloseUIWindow(window, false);
        EXPECT_EQ(TaskUpdateListeners(), 0u);
        window = static_cast<TaskWindow*>(UIManager::OpenUIWindow("TaskWindow"));
        EXPECT_EQ(TaskUpdateListeners(), cells);
    }
    // A pushed progress reaches the shown cell of that task.
    TaskData pushed;
    pushed.cfgId = 3;
    pushed.progress = 4;
    // Sent on the bus directly, with no server involved. The event carries only the id and the new
    // progress of 4; the 5 it is shown against is the goal of task 3.
    EventHelper::Emit(GameEvents::TaskUpdate, 3, pushed);
    EXPECT_EQ(TextOf(Cell(RowOf("3"))->gameObject(), "Layout_Task_Cell/Text_Progress (Advanced)"), "4/5");
}

TEST_F(TaskWindowTest, TheTaskStatusOpensTheListAndLeavingItClosesTheCellsTimers) {
    peers::GamePlayer p;
    p.dailyTasks = {{1, 1, 1}};
    SignIn(p);
    // Entered through the status rather than Open, because leaving the status is what has to close
    // the window.
    ApplicationStatusManager::EnterStatus("TaskStatus", false);
    Frames(2);
    ASSERT_TRUE(IsOpen("TaskWindow"));
    // The timer runs because the daily header is in the list.
    EXPECT_TRUE(Timer::GetIsExistTimer(TaskCell::c_TimerName));
    ApplicationStatusManager::EnterStatus("StorageRoomStatus", false);
    Frames(2);
    EXPECT_FALSE(IsOpen("TaskWindow"));
    EXPECT_TRUE(IsOpen("StorageRoomWindow"));
    EXPECT_FALSE(Timer::GetIsExistTimer(TaskCell::c_TimerName));
    EXPECT_EQ(TaskUpdateListeners(), 0u);
}
