/*
 * Drives the task and mail storages with pushed server messages and checks what they hold and
 * which events they raise. An EventLog made after the first push sees only the later ones, which
 * keeps the set-up out of the expected events. Requests going the other way are read back as texts
 * from a RequestPeer. The mail tests run on the task fixture through an alias, and the last test
 * covers the storages as singletons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageFixture.h"
#include "game/Protocols.h"
#include "game/StorageHelper.h"

using namespace storagetest;
using Strings = std::vector<std::string>;

namespace {

class TaskStorageTest : public StorageTest {
protected:
    // Both lists travel as JSON texts inside the message, so a test can send an empty or a broken
    // text for one list and a good one for the other.
    void Tasks(const std::string& daily, const std::string& major) {
        Push<TaskDataProtocol>("sTaskData", {{"daily_tasks_json", daily}, {"major_tasks_json", major}});
    }
    // Collects the ids in the map's own order, so a comparison checks the order as well as the
    // content.
    static std::vector<int32_t> Ids(const OrderedMap<int32_t, TaskData>& map) {
        std::vector<int32_t> ids;
        for (const auto& [id, t] : map) ids.push_back(id);
        return ids;
    }
};

using MailStorageTest = TaskStorageTest;

}  // namespace

// ---- tasks

TEST_F(TaskStorageTest, TaskListsReplaceOnlyTheNonEmptyListAndRaiseTheNoticeMark) {
    Tasks(R"([{"cfgId":1,"progress":0,"state":0},{"cfgId":2,"progress":1,"state":0}])",
          R"([{"cfgId":101,"progress":0,"state":0}])");
    EventLog log;
    // An empty list means no change: daily tasks 1 and 2 stay, while the major list is replaced as
    // a whole, so 101 goes and 102 comes.
    Tasks("[]", R"([{"cfgId":102,"progress":2,"state":1}])");
    EXPECT_EQ(Ids(taskStorage->m_DailyTask), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Ids(taskStorage->m_MajorTaskTop2), std::vector<int32_t>{102});
    EXPECT_NE(taskStorage->GetTaskById(102)->cfg, nullptr);
    Tasks("", "");
    EXPECT_EQ(Ids(taskStorage->m_DailyTask), (std::vector<int32_t>{1, 2}));
    // There is one event for each push, even for the one whose two texts are empty; task 102 in
    // state 1 keeps the mark true.
    EXPECT_EQ(log.events(), (Strings{"toggle_tap_notice 3 true", "toggle_tap_notice 3 true"}));
}

TEST_F(TaskStorageTest, BadTaskListsEndThePushWithAnError) {
    Tasks(R"([{"cfgId":1,"progress":0,"state":0}])", R"([{"cfgId":101,"progress":0,"state":0}])");
    testsupport::LogCapture logs;
    EventLog log;
    // The broken daily text ends the push before the major list is applied, so 101 stays although
    // the text for 102 is good.
    Tasks("[{", R"([{"cfgId":102,"progress":0,"state":0}])");
    EXPECT_EQ(Ids(taskStorage->m_DailyTask), std::vector<int32_t>{1});
    EXPECT_EQ(Ids(taskStorage->m_MajorTaskTop2), std::vector<int32_t>{101});
    // This push fails partway, on a list with a repeated id and an entry without progress and
    // state. The old task 1 is already gone and the first entry already stored, so a failed push
    // is not rolled back.
    Tasks(R"([{"cfgId":2,"progress":0,"state":0},{"cfgId":2,"progress":1,"state":0},{"cfgId":3}])", "[]");
    EXPECT_EQ(Ids(taskStorage->m_DailyTask), std::vector<int32_t>{2});
    EXPECT_EQ(logs.Errors().size(), 2u);
    // Neither failed push gets as far as raising the notice mark.
    EXPECT_TRUE(log.events().empty());
}

TEST_F(TaskStorageTest, ATaskHeldTwiceIsFoundAsTheDailyOne) {
    Tasks(R"([{"cfgId":3,"progress":1,"state":0}])", R"([{"cfgId":3,"progress":7,"state":2}])");
    // The major entry with the same id has progress 7, so the 1 shows which list wins.
    EXPECT_EQ(taskStorage->GetTaskById(3)->progress, 1);
    EXPECT_EQ(taskStorage->GetTaskById(99), nullptr);
}

TEST_F(TaskStorageTest, NoticeMarkWhenARewardWaits) {
    Tasks(R"([{"cfgId":1,"progress":0,"state":0},{"cfgId":2,"progress":3,"state":2}])",
          R"([{"cfgId":101,"progress":0,"state":2}])");
    // States 0 and 2 raise no mark in either list; only state 1 does.
    EXPECT_FALSE(taskStorage->GetTaskNotice());
    // GetTaskById answers a pointer to the stored task, so this edit is what GetTaskNotice sees
    // next.
    taskStorage->GetTaskById(1)->state = 1;
    EXPECT_TRUE(taskStorage->GetTaskNotice());
}

TEST_F(TaskStorageTest, AdvertTasksAdvanceOnlyWhileRunning) {
    // Task 2: adverts, target 3; task 3: adverts, target 1; task 1: login.
    Tasks(R"([{"cfgId":2,"progress":2,"state":0},{"cfgId":3,"progress":1,"state":1},
              {"cfgId":1,"progress":0,"state":0}])",
          "");
    // Task 2 goes from 2 to its target 3 and so moves to state 1. Task 3 is of the same kind but
    // already in state 1, and task 1 is of another kind, so both stay as they were.
    taskStorage->UpdateAdTask();
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 3);
    EXPECT_EQ(taskStorage->GetTaskById(2)->state, 1);
    EXPECT_EQ(taskStorage->GetTaskById(3)->progress, 1);
    EXPECT_EQ(taskStorage->GetTaskById(3)->state, 1);
    EXPECT_EQ(taskStorage->GetTaskById(1)->progress, 0);
    // Task 2 has left state 0, so a further advert must not push its progress past the target.
    taskStorage->UpdateAdTask();
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 3);
}

TEST_F(TaskStorageTest, ProgressPushAppliesOnlyAChangedProgressOfAHeldTask) {
    Tasks(R"([{"cfgId":2,"progress":1,"state":0}])", "");
    EventLog log;
    // The progress is the 1 already held, so the whole message is ignored, including its new
    // state. The next push names a task that is not held.
    Push<TaskUpdateProtocol>("sTaskUpdate", {{"taskCfgId", 2}, {"taskStatus", 1}, {"taskProgress", 1}});
    Push<TaskUpdateProtocol>("sTaskUpdate", {{"taskCfgId", 9}, {"taskStatus", 1}, {"taskProgress", 5}});
    EXPECT_EQ(taskStorage->GetTaskById(2)->state, 0);
    EXPECT_TRUE(log.events().empty());
    Push<TaskUpdateProtocol>("sTaskUpdate", {{"taskCfgId", 2}, {"taskStatus", 1}, {"taskProgress", 3}});
    EXPECT_EQ(log.events(), (Strings{"task_update 2 p3/s1", "toggle_tap_notice 3 true"}));
}

TEST_F(TaskStorageTest, TaskLootRepliesByResult) {
    Tasks(R"([{"cfgId":1,"progress":1,"state":1}])", "");
    struct Case {
        int result;
        std::optional<std::string> notice;
        Strings events;
    };
    // Every refusal ends the loading display, but result 1 shows no notice.
    const Case refused[] = {{1, std::nullopt, {"loading_finish"}},
                            {2, "not finish", {"loading_finish"}},
                            {3, "looted", {"loading_finish"}}};
    for (const Case& c : refused) {
        notices.clear();
        EventLog log;
        Push<TaskLootProtocol>("sTaskLoot", {{"taskCfgId", 1}, {"result", c.result}, {"taskStatus", 2}});
        EXPECT_EQ(log.events(), c.events) << c.result;
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(notices[0].content, *c.notice);
        }
        // The message carries status 2, which must not be applied when the loot was refused.
        EXPECT_EQ(taskStorage->GetTaskById(1)->state, 1);
    }
    EventLog log;
    Push<TaskLootProtocol>("sTaskLoot", {{"taskCfgId", 1}, {"result", 0}, {"taskStatus", 2}});
    EXPECT_EQ(taskStorage->GetTaskById(1)->state, 2);
    // The only task is now in state 2, so the mark is recomputed as false before the refresh is
    // raised.
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "toggle_tap_notice 3 false", "task_refresh"}));
}

TEST_F(TaskStorageTest, RequestsSendTheirTexts) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    taskStorage->RequestTaskData();
    taskStorage->RequestTaskLoot(101);
    EXPECT_EQ(server.Flush(), (Strings{"cRequestTask", "cTaskLoot 101"}));
}

// ---- mail

TEST_F(MailStorageTest, FullListReplacesNewMailMergesAndMarksNew) {
    EventLog log;
    // State 0 marks a full list, which replaces the held mail without an event. The first id does
    // not fit into 32 bits.
    Push<MailDataProtocol>("sMailData", {{"new_state", 0},
                                         {"mailList",
                                          {{{"id", 5'000'000'000}, {"mail_state", 0}, {"conten", 1}},
                                           {{"id", 2}, {"mail_state", 0}, {"conten", 1}}}}});
    EXPECT_FALSE(mail->IsNew());
    // State 1 marks new mail, which is merged: mail 2 is updated and mail 3 is added.
    Push<MailDataProtocol>("sMailData", {{"new_state", 1},
                                         {"mailList",
                                          {{{"id", 2}, {"mail_state", 2}, {"conten", 1}},
                                           {{"id", 3}, {"mail_state", 0}, {"conten", 1}}}}});
    EXPECT_TRUE(mail->IsNew());
    EXPECT_EQ(log.events(), Strings{"get_new_mails"});
    std::vector<int64_t> ids;
    for (const auto& [id, m] : mail->GetMailDataMap()) ids.push_back(id);
    // The order is that of arrival, not of the ids: the updated mail 2 keeps its place and 3 goes
    // to the end.
    EXPECT_EQ(ids, (std::vector<int64_t>{5'000'000'000, 2, 3}));
    EXPECT_EQ(mail->m_MailDataMap.Find(2)->mail_state, 2);
    EXPECT_EQ(mail->m_MailDataMap.Find(5'000'000'000)->Title(), "感谢信");
    EXPECT_FALSE(mail->IsNew());  // reading the list clears it
}

TEST_F(MailStorageTest, EmptyPushesByState) {
    Push<MailDataProtocol>("sMailData", {{"new_state", 0}, {"mailList", {{{"id", 1}}}}});
    EventLog log;
    // New mail with an empty list still sets the mark and raises the event, and the held mail
    // stays.
    Push<MailDataProtocol>("sMailData", {{"new_state", 1}, {"mailList", nlohmann::json::array()}});
    EXPECT_TRUE(mail->IsNew());
    EXPECT_EQ(mail->m_MailDataMap.size(), 1u);
    EXPECT_EQ(log.events(), Strings{"get_new_mails"});
    log.Clear();
    // An empty full list does replace: it clears the held mail.
    Push<MailDataProtocol>("sMailData", {{"new_state", 0}, {"mailList", nlohmann::json::array()}});
    EXPECT_TRUE(mail->m_MailDataMap.empty());
    EXPECT_TRUE(log.events().empty());
    mail->SetIsNew(false);
    EXPECT_FALSE(mail->IsNew());
}

TEST_F(MailStorageTest, LootRequestsForOneMailAndForAll) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    mail->RequestLoot(5'000'000'000);
    // All mails are asked for through the same request, with the constant in place of an id.
    mail->RequestLoot(MailStorage::c_AllMails);
    EXPECT_EQ(server.Flush(), (Strings{"cMailAttachmentLoot 5000000000", "cMailAttachmentLoot -9"}));
}

// ---- the singletons

TEST_F(MailStorageTest, FacadeAnswersTheInstancesAndASecondStorageRemovesItself) {
    EXPECT_EQ(StorageHelper::Player(), player);
    EXPECT_EQ(StorageHelper::Relic(), relic);
    EXPECT_EQ(StorageHelper::Task(), taskStorage);
    EXPECT_EQ(MailStorage::Instance(), mail);
    EXPECT_NE(StorageHelper::Account(), nullptr);

    engine::GameObject* second = engine::GameObject::Create("SecondStorages");
    second->AddComponent<RelicStorage>();
    engine::Engine::RunFrame(1.0f / 60);
    // The second storage takes its whole object with it, not just the component.
    EXPECT_EQ(engine::GameObject::Find("SecondStorages"), nullptr);
    EXPECT_EQ(RelicStorage::Instance(), relic);
    // The removed one never listened: one excavation adds one piece.
    Push<ExcavateProtocol>("sExcavate", {{"result", 0}, {"times", 1}, {"relicResult", {2101}}});
    EXPECT_EQ(relic->GetRelicById(2101)->amount, 1);
    EXPECT_TRUE(player->gameObject()->keptAcrossLoads());
}
