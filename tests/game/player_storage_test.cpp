/*
 * Pushes server messages into the player storage and checks what comes of them: stored and derived
 * values, raised events, shown notices and the texts sent back to the server. Most tests start
 * with PushRole, because messages that need the role are dropped until it has arrived. An EventLog
 * has to exist before the push whose events it should hold, and a RequestPeer has to be connected
 * before a request can reach the server. Large amounts appear throughout so that a value cut to 32
 * bits fails a test. The last tests follow the game login from the opened socket to the finished
 * load, and then a watched advert.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "StorageFixture.h"
#include "game/PlayerAccountStorage.h"
#include "game/Protocols.h"

using namespace storagetest;
using Strings = std::vector<std::string>;

namespace {

class PlayerStorageTest : public StorageTest {
protected:
    // Sets the server clock that the spans are measured against. The date is the start of the
    // server day: the next day begins at date + 86400, and a later push with a different date
    // counts as a new day.
    void Timestamp(uint32_t time, uint32_t date) {
        Push<ServerTimestampProtocol>("sServerTimestamp", {{"time", time}, {"date", date}});
    }
};

}  // namespace

// ---- derived values

TEST_F(PlayerStorageTest, IdleGoldFollowsTheSettlementAndTheTwelveHourCap) {
    // An idle span is now minus lastSettle, held between 0 and 43200 seconds. The total adds the
    // level's daily gold times span / 86400, rounded down, to lastLevelGold.
    struct Case {
        const char* what;
        int level;
        uint32_t lastSettle;
        int64_t lastLevelGold;
        uint32_t now;
        int32_t span;
        int64_t total;
    };
    const int64_t big = 3'000'000'000;  // beyond 32 bits
    // Worked rows: 3600 s at 100 a day is 4.17, kept as 4; 50000 s is cut to 43200, half a day, so
    // 50. At 100000 a day the product 100000 * 43200 is 4,320,000,000, which exceeds even an
    // unsigned 32-bit number before the division brings it down to 50000. With no settlement the
    // full span counts, and the total is a flat 500 that ignores the 777 held.
    const Case cases[] = {
        {"never settled: the first dungeon's gold", 1, 0, 777, 90000, 43200, 500},
        {"server earlier than the settlement", 1, 5000, 40, 4000, 0, 40},
        {"one hour at 100 a day", 1, 10000, 0, 13600, 3600, 4},
        {"50000 s is capped at twelve hours", 1, 10000, 0, 60000, 43200, 50},
        {"100000 a day for twelve hours does not wrap", 2, 10000, 7, 53200, 43200, 7 + 50000},
        {"gold above 2^31 is kept", 2, 10000, big, 53200, 43200, big + 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto role = Role(c.level);
        role["LastSettleTimestamp"] = c.lastSettle;
        role["LastLevelGold"] = c.lastLevelGold;
        PushRole(role);
        // The date is the same in all rows, so no row starts a new server day and asks for the
        // tasks while no server is connected.
        Timestamp(c.now, 86400);
        EXPECT_EQ(player->AfkTimeSpan(), c.span);
        EXPECT_EQ(player->AfkLootTotal(), c.total);
    }
}

TEST_F(PlayerStorageTest, IncomeTitleAndLootComeFromTheLevelRow) {
    PushRole(Role(1));
    EXPECT_EQ(player->AfkLootPerDay(), 100);
    // 100 a day over 24 hours is 4.17, and the fraction is dropped.
    EXPECT_EQ(player->AfkLootPerHour(), 4);
    EXPECT_EQ(player->ExtendLoot(), 300);
    EXPECT_EQ(player->Title(), "见习馆长");
    EXPECT_EQ(player->GetIncomeByLevel(2), 100000);
    // A level without a row throws instead of giving an income of 0.
    EXPECT_THROW(player->GetIncomeByLevel(99), std::runtime_error);
}

TEST_F(PlayerStorageTest, SecondsUntilTheNextServerDay) {
    Timestamp(1'700'000'000, 1'699'950'000);
    // The next day starts at 1,700,036,400, so 36400 seconds are left.
    EXPECT_EQ(player->DailyTaskRereshTimeSpan(), 1'699'950'000 + 86400 - 1'700'000'000);
    EXPECT_EQ(player->ServerTimestamp(), 1'700'000'000u);
}

TEST_F(PlayerStorageTest, GuideKeyByGuideNumber) {
    // Numbers between two keys move up to the next one: 5 gives "6", 7 gives "8", 10 gives "11",
    // and both 12 and 20 give "15". Guide 4 has no key at all, which differs from an empty key.
    const std::pair<int, std::optional<std::string>> cases[] = {
        {4, std::nullopt}, {5, "6"}, {6, "6"},   {7, "8"},   {8, "8"},
        {9, "9"},          {10, "11"}, {11, "11"}, {12, "15"}, {20, "15"},
    };
    PushRole(Role());
    for (const auto& [guide, key] : cases) {
        player->SetGuide(guide);
        EXPECT_EQ(player->GuideKey(), key) << "guide " << guide;
    }
}

TEST_F(PlayerStorageTest, PillarLevelsHighestFirstAndCachedUntilAnExtension) {
    PushRole(Role(1));  // hall_appearance 1: level_1 1, level_2 2, level_3 0, level_4 1
    // Each level is repeated as often as its count in the row says, from level 4 down: one 4, two
    // 2s, no 3, one 1.
    EXPECT_EQ(player->GetRelicPillarLevelList(), (std::vector<int32_t>{4, 2, 2, 1}));
    player->m_LevelList.push_back(9);  // the cache is answered as it is
    // Five entries show that the list was not built again; a rebuild would give the four from the
    // row.
    EXPECT_EQ(player->GetRelicPillarLevelList().size(), 5u);

    // A successful extension empties the cache, so the next call builds the list from the row of
    // level 2 and the added 9 is gone.
    Push<ExtendProtocol>("sExtend", {{"result", 0}, {"level", 2}});
    EXPECT_EQ(player->GetRelicPillarLevelList(), (std::vector<int32_t>{3, 2, 1, 1}));
}

TEST_F(PlayerStorageTest, DisplayShowsTheMostFamousRelicsInCollectionOrderOnTies) {
    PushRole(Role(1));  // displays 3
    EXPECT_TRUE(player->GetRelicDisplay().empty());
    // Fame: 2101 star 1 -> 10; 2102 star 2 -> 20; 2301 star 1 -> 10; 3301 star 1 -> 15.
    Push<RelicDataProtocol>("sRelicData", {{"relics_json", R"([{"cfgId":2101,"amount":1,"star":1},
        {"cfgId":2102,"amount":0,"star":2},{"cfgId":2301,"amount":4,"star":1},{"cfgId":3301,"amount":1,"star":1}])"}});
    // Asks the storage again on each call, so the same lambda shows whether the display has
    // changed since the last check.
    auto ids = [&] {
        std::vector<int32_t> out;
        for (const RelicData& r : player->GetRelicDisplay()) out.push_back(r.cfgId);
        return out;
    };
    // Three places: fame 20, then 15, then one of the two relics with 10. 2101 takes the last
    // place because it stands before 2301 in the pushed collection. 2102 is shown although its
    // amount is 0, so the amount does not decide.
    EXPECT_EQ(ids(), (std::vector<int32_t>{2102, 3301, 2101}));

    relic->AddRelic(5301, 1);  // golden, fame 30: shown after the hall is reset
    // The new relic has the highest fame but does not appear yet: the chosen display is held until
    // the reset event.
    EXPECT_EQ(ids(), (std::vector<int32_t>{2102, 3301, 2101}));
    EventHelper::Emit(GameEvents::ResetHallItems);
    // 5301 takes the first place with 30 and the others move down, so 2101 falls out of the three
    // places.
    EXPECT_EQ(ids(), (std::vector<int32_t>{5301, 2102, 3301}));
}

// ---- replies and pushes

TEST_F(PlayerStorageTest, ExtensionSuccessUpdatesTheHallAndAdvancesTheGuideAtStepSix) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    PushRole(Role(1));
    // Fills the cache, so that finding it empty after the reply proves that the extension cleared
    // it.
    player->GetRelicPillarLevelList();
    guideKey = "6";
    nextGuideKey = "7";
    EventLog log;
    Push<ExtendProtocol>("sExtend", {{"result", 0},
                                     {"extendFinishTimestamp", 4'000'000'000u},
                                     {"extendLootStatus", 0},
                                     {"level", 2},
                                     {"lastLevelGold", 5'000'000'000}});
    // The order matters to listeners: the loading indicator is released first, then the level
    // change is announced with the old and the new level, then the general response follows.
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "extended_response 1 2", "extend_response"}));
    EXPECT_EQ(player->Level(), 2);
    EXPECT_EQ(player->ExtendFinishTimestamp(), 4'000'000'000u);
    EXPECT_EQ(player->LastLevelGold(), 5'000'000'000);
    EXPECT_TRUE(player->m_LevelList.empty());
    // The finished step and the reported step differ: the player's own guide becomes 6, the
    // current key, while the server is told 7, the key that comes next.
    EXPECT_EQ(guideNexts, Strings{"6"});
    EXPECT_EQ(player->Guide(), 6);
    EXPECT_EQ(server.Flush(), Strings{"cGuideUpdate 7"});
}

TEST_F(PlayerStorageTest, RefusedRepliesRaiseOnlyLoadingFinishAndShowTheirNotice) {
    struct Case {
        const char* msgId;
        int result;
        std::optional<std::string> notice;
    };
    // A row without a notice expects that nothing at all is shown, not an empty text. The same
    // result number can mean different things in different replies, so the message id is part of
    // the case.
    const Case cases[] = {
        {"sExtend", 1, "data error!"},
        {"sExtend", 2, std::nullopt},
        {"sExtend", 3, "声望不足"},
        {"sExtend", 4, std::nullopt},
        {"sExtendImmediately", 1, "data error!"},
        {"sExtendImmediately", 2, "金币不足"},
        {"sExtendImmediately", 3, "data error!"},
        {"sExtendLoot", 1, std::nullopt},
        {"sExtendLoot", 2, "not finish"},
        {"sExtendLoot", 3, "looted"},
    };
    // The stored values differ from those in the refused replies (900 against 5, 1 against 3,
    // level 1 against 2), so a field copied in spite of the refusal would show in the checks
    // below.
    auto role = Role(1);
    role["ExtendFinishTimestamp"] = 900;
    role["ExtendLootStatus"] = 1;
    PushRole(role);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.msgId) + " " + std::to_string(c.result));
        notices.clear();
        EventLog log;
        const nlohmann::json params = {
            {"result", c.result}, {"level", 2}, {"extendFinishTimestamp", 5}, {"extendLootStatus", 3}};
        // The protocol is a template argument and cannot come from the table, so the message id
        // picks the call.
        if (std::string(c.msgId) == "sExtend") Push<ExtendProtocol>(c.msgId, params);
        if (std::string(c.msgId) == "sExtendImmediately") Push<ExtendImmediatelyProtocol>(c.msgId, params);
        if (std::string(c.msgId) == "sExtendLoot") Push<ExtendLootProtocol>(c.msgId, params);
        // A refusal still has to release the loading indicator, but must not announce an
        // extension.
        EXPECT_EQ(log.events(), Strings{"loading_finish"});
        // Stops the test on a wrong count, because the first notice is read next.
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(notices[0].content, *c.notice);
            EXPECT_EQ(notices[0].icon, "");
            EXPECT_FLOAT_EQ(notices[0].time, 0.75f);
        }
        EXPECT_EQ(player->Level(), 1);
        EXPECT_EQ(player->ExtendFinishTimestamp(), 900u);
        EXPECT_EQ(player->ExtendLootStatus(), 1);
    }
}

TEST_F(PlayerStorageTest, FinishNowAndLootUpdateTheExtension) {
    PushRole(Role(1));
    Timestamp(1000, 0);
    EventLog log;
    Push<ExtendImmediatelyProtocol>("sExtendImmediately",
                                    {{"result", 0}, {"extendFinishTimestamp", 1000}, {"extendLootStatus", 1}});
    EXPECT_EQ(player->ExtendFinishTimestamp(), 1000u);
    EXPECT_EQ(player->ExtendLootStatus(), 1);

    Timestamp(1200, 0);
    guideKey = "8";
    nextGuideKey = "9";
    Push<ExtendLootProtocol>("sExtendLoot", {{"result", 0}, {"extendLootStatus", 3}});
    EXPECT_EQ(player->ExtendLootStatus(), 3);
    // The loot reply carries no finish time. The storage takes the server time pushed just before,
    // 1200, in place of the earlier 1000.
    EXPECT_EQ(player->ExtendFinishTimestamp(), 1200u);
    EXPECT_EQ(guideNexts, Strings{"8"});
    EXPECT_EQ(player->Guide(), 8);
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "extend_state", "loading_finish", "extend_state"}));
}

TEST_F(PlayerStorageTest, TaskLootCutShowsBothCountDownsForTwoSecondsAndAQuarter) {
    auto role = Role(1);
    role["ExtendFinishTimestamp"] = 10000;
    PushRole(role);
    // The clock is 3600 s before the stored finish of 10000 and 1800 s before the new finish of
    // 8200, which gives 01:00:00 and 00:30:00 in the notice.
    Timestamp(6400, 0);
    EventLog log;
    Push<ExtendLootStatusUpdateProtocol>(
        "sExtendLootStatusUpdate", {{"extendLootStatus", 0}, {"extendFinishTimestamp", 8200}, {"isTaskLoot", true}});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].content, "扩建缩短01:00:00→00:30:00");
    EXPECT_FLOAT_EQ(notices[0].time, 2.15f);
    EXPECT_EQ(player->ExtendFinishTimestamp(), 8200u);

    // A finish time already past: an empty old span, and 0 for the new one.
    Timestamp(9000, 0);
    // At 9000 both the stored finish 8200 and the new finish 100 have passed. The two ends are
    // written differently: nothing for the old span, a zero clock for the new one.
    Push<ExtendLootStatusUpdateProtocol>(
        "sExtendLootStatusUpdate", {{"extendLootStatus", 1}, {"extendFinishTimestamp", 100}, {"isTaskLoot", true}});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].content, "扩建缩短→00:00:00");

    // Without the task flag the values are taken and the event is raised as before, but the count
    // of notices stays at 2.
    Push<ExtendLootStatusUpdateProtocol>(
        "sExtendLootStatusUpdate", {{"extendLootStatus", 2}, {"extendFinishTimestamp", 300}, {"isTaskLoot", false}});
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(player->ExtendLootStatus(), 2);
    EXPECT_EQ(player->ExtendFinishTimestamp(), 300u);
    EXPECT_EQ(log.events(), (Strings{"extend_state", "extend_state", "extend_state"}));
}

TEST_F(PlayerStorageTest, SettlementIsKeptUnlessRefused) {
    PushRole(Role(1));
    EventLog log;
    for (int refused : {1, 2}) {
        Push<SettleAFKProtocol>("sSettleAFK", {{"result", refused}, {"lastSettleTimestamp", 5}, {"lastLevelGold", 6}});
        // Still the value from before the refused replies, not the 5 they carry.
        EXPECT_EQ(player->LastSettleTimestamp(), 0u);
    }
    Push<SettleAFKProtocol>("sSettleAFK",
                            {{"result", 0}, {"lastSettleTimestamp", 3'000'000'000u}, {"lastLevelGold", 4'000'000'000}});
    EXPECT_EQ(player->LastSettleTimestamp(), 3'000'000'000u);
    EXPECT_EQ(player->LastLevelGold(), 4'000'000'000);
    // A settlement is silent: neither the accepted nor the refused replies raise an event, not
    // even loading_finish, or show a notice.
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(PlayerStorageTest, GoldPushRaisesTheChangeAndShowsOnlyGains) {
    PushRole(Role(1));
    EventLog log;
    Push<GoldUpdateProtocol>("sGoldUpdate", {{"currentGold", 5'000'000'000}, {"variance", 4'999'999'000}});
    EXPECT_EQ(player->Gold(), 5'000'000'000);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].content, "+4999999000");
    EXPECT_EQ(notices[0].icon, "icon_coin");
    EXPECT_FLOAT_EQ(notices[0].time, 0.75f);

    // A loss changes the gold and raises the event with its negative variance, but adds no notice.
    // The amount is beyond 32 bits in this direction too.
    Push<GoldUpdateProtocol>("sGoldUpdate", {{"currentGold", 2'000'000'000}, {"variance", -3'000'000'000}});
    EXPECT_EQ(player->Gold(), 2'000'000'000);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(log.events(), (Strings{"update_gold 4999999000", "update_gold -3000000000"}));
}

TEST_F(PlayerStorageTest, FamePushQueuesGainsAndAlwaysTakesTheLevel) {
    PushRole(Role(1));  // Exp 50
    EventLog log;
    // The tip is the new fame minus the stored fame: 80 - 50 queues 30, the repeated 80 makes a
    // difference of 0 and queues nothing, and 70 - 80 queues -10. The second push still raises the
    // level to 2, although its fame is unchanged.
    Push<ExpUpdateProtocol>("sExpUpdate", {{"currentExp", 80}, {"level", 1}});
    Push<ExpUpdateProtocol>("sExpUpdate", {{"currentExp", 80}, {"level", 2}});
    Push<ExpUpdateProtocol>("sExpUpdate", {{"currentExp", 70}, {"level", 2}});
    EXPECT_EQ(player->Exp(), 70);
    EXPECT_EQ(player->Level(), 2);
    ASSERT_EQ(player->FameTipsQueue.size(), 2u);
    EXPECT_EQ(player->FameTipsQueue.front(), 30);
    EXPECT_EQ(player->FameTipsQueue.back(), -10);
    EXPECT_TRUE(log.events().empty());

    // Fame beyond 32 bits: kept whole; the tip is held at the 32-bit limit.
    Push<ExpUpdateProtocol>("sExpUpdate", {{"currentExp", 70 + 5'000'000'000}, {"level", 2}});
    EXPECT_EQ(player->Exp(), 5'000'000'070);
    // The difference of 5,000,000,000 does not fit the queue's 32-bit entries, so it is held at
    // 2,147,483,647 instead of wrapping to some other number.
    EXPECT_EQ(player->FameTipsQueue.back(), std::numeric_limits<int32_t>::max());
}

TEST_F(PlayerStorageTest, RoleDataReplacesTheRecordAndRaisesExtendResponse) {
    EventLog log;
    auto role = Role(2);
    role["Gold"] = 9'000'000'000;
    role["Name"] = "馆长乙";
    PushRole(role);
    EXPECT_EQ(player->Name(), "馆长乙");
    EXPECT_EQ(player->Gold(), 9'000'000'000);
    EXPECT_EQ(player->Level(), 2);
    // A full role record raises this one event, even though it brings a new level;
    // extended_response belongs to the extension reply.
    EXPECT_EQ(log.events(), Strings{"extend_response"});
}

TEST_F(PlayerStorageTest, MessagesNeedingTheRoleBeforeItArrivedAreDroppedWithAnError) {
    testsupport::LogCapture logs;
    EventLog log;
    Push<GoldUpdateProtocol>("sGoldUpdate", {{"currentGold", 10}, {"variance", 10}});
    Push<ExpUpdateProtocol>("sExpUpdate", {{"currentExp", 10}, {"level", 2}});
    Push<ExtendProtocol>("sExtend", {{"result", 0}, {"level", 2}});
    Push<SettleAFKProtocol>("sSettleAFK", {{"result", 0}, {"lastSettleTimestamp", 5}});
    Push<ExtendLootStatusUpdateProtocol>("sExtendLootStatusUpdate", {{"isTaskLoot", true}});
    EXPECT_FALSE(player->m_RoleData.has_value());
    EXPECT_TRUE(player->FameTipsQueue.empty());
    EXPECT_TRUE(notices.empty());
    // The extension reply still releases the loading indicator.
    EXPECT_EQ(log.events(), Strings{"loading_finish"});
    // One error for each of the five messages pushed above.
    EXPECT_EQ(logs.Errors().size(), 5u);
    EXPECT_TRUE(logs.Contains("\"sGoldUpdate\" before \"sRoleData\""));

    // Nothing was kept back for later: once the role is there, a new gold push is applied
    // normally.
    PushRole(Role(1));
    Push<GoldUpdateProtocol>("sGoldUpdate", {{"currentGold", 10}, {"variance", -990}});
    EXPECT_EQ(player->Gold(), 10);
}

TEST_F(PlayerStorageTest, ANewServerDayRequestsTheTasksAgain) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    // The first date has nothing to be compared with, so it is stored without a request. A later
    // push asks for the tasks when its date differs, here 172800 against 86400.
    Timestamp(100, 86400);  // first push: nothing
    Timestamp(200, 86400);  // same day
    EXPECT_TRUE(server.Flush().empty());
    Timestamp(90000, 172800);  // next day
    EXPECT_EQ(server.Flush(), Strings{"cRequestTask"});
}

// ---- requests and the game login

TEST_F(PlayerStorageTest, HallRequestsSendTheirTexts) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    player->RequestExtend();
    player->RequestExtendImmediately();
    player->RequestExtendLoot();
    player->RequestSettleAfk();
    player->RequestUpdateGuide("11");
    player->RequestServerTimestamp();
    player->RequestRewardAdCompleted();
    player->RequestLoadFinish();
    // The texts arrive in the order of the calls, and of these requests the guide update alone
    // carries an argument.
    EXPECT_EQ(server.Flush(), (Strings{"cExtend", "cExtendImmediately", "cExtendLoot", "cSettleAFK", "cGuideUpdate 11",
                                       "cRequestServerTimestamp", "cRewardAdCompleted", "cLoadFinish"}));
}

TEST_F(PlayerStorageTest, AGuideKeyThatIsNoNumberIsNotSent) {
    // A connected server matters here: the empty flush then shows that the key was rejected before
    // sending, not that the connection was closed.
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    testsupport::LogCapture logs;
    player->RequestUpdateGuide("");
    // The whole text has to be a number; the leading 6 is not enough.
    player->RequestUpdateGuide("6a");
    EXPECT_TRUE(server.Flush().empty());
    EXPECT_EQ(logs.Errors().size(), 2u);
}

TEST_F(PlayerStorageTest, RequestWhileClosedIsLoggedAndTheHandlerCarriesOn) {
    testsupport::LogCapture logs;
    PushRole(Role(1));
    guideKey = "6";
    nextGuideKey = "7";
    EventLog log;
    // No RequestPeer exists in this test, so the guide report triggered by this reply finds a
    // closed connection. The failure is logged and shown, and must not throw out of the handler,
    // or the guide and the remaining events would be lost.
    Push<ExtendProtocol>("sExtend", {{"result", 0}, {"level", 2}});
    EXPECT_EQ(player->Guide(), 6);  // set after the failed guide report
    EXPECT_EQ(log.events().size(), 3u);
    EXPECT_TRUE(logs.Contains("Remote server has closed the connection!"));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().content, "Remote server has closed the connection!");
}

TEST_F(PlayerStorageTest, NewPlayerLoginCreatesTheRoleThenFinishesLoading) {
    PlayerAccountStorage* account = PlayerAccountStorage::Instance();
    // The id and the nickname have to be set before the peer connects, because opening the socket
    // sends the login at once with the id held at that moment.
    account->PlayerId = 42;
    account->NickName = "游客42";
    EventLog log;
    RequestPeer server;  // opening the socket raises "conneted"
    ASSERT_TRUE(server.connected());
    EXPECT_EQ(player->m_PlayerId, 42);
    // Each reply leads to the next step: no such user sends the account creation with the
    // nickname, its success sends the load request, and the answer to that brings the progress to
    // 1.
    EventHelper::Emit(GameEvents::sNoUser);
    Push<CreateAccountProtocol>("sCreateAccount", {{"result", 0}});
    Push<LoadFinishProtocol>("sLoadFinish", {{"result", 0}});
    EXPECT_EQ(server.Flush(), (Strings{"_login  42", "cCreateAccount 游客42 ", "cLoadFinish"}));
    EXPECT_EQ(log.events(), (Strings{"login_progress 0.6", "login_progress 1"}));
}

TEST_F(PlayerStorageTest, ReturningPlayerLoginReachesNineTenthsThenOne) {
    PlayerAccountStorage::Instance()->PlayerId = 7;
    EventLog log;
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    Push<ExistUserProtocol>("sExistUser", {{"nStatus", 0}});
    Push<LoadFinishProtocol>("sLoadFinish", {{"result", 0}});
    EXPECT_EQ(server.Flush(), (Strings{"_login  7", "cLoadFinish"}));
    // An existing user skips the creation and goes straight to the load request. This path passes
    // 0.9, which the login of a new player does not.
    EXPECT_EQ(log.events(), (Strings{"login_progress 0.6", "login_progress 0.9", "login_progress 1"}));
}

TEST_F(PlayerStorageTest, LoginRefusalsStopWithTheirNotices) {
    RequestPeer server;  // player id 0: connecting sends nothing
    ASSERT_TRUE(server.connected());
    EventLog log;
    Push<CreateAccountProtocol>("sCreateAccount", {{"result", 1}});
    Push<ExistUserProtocol>("sExistUser", {{"nStatus", 2}});
    Push<LoadFinishProtocol>("sLoadFinish", {{"result", 1}});
    // No refusal leads to a further request or to progress, so the login stays where it is after
    // the notice.
    EXPECT_TRUE(server.Flush().empty());
    EXPECT_TRUE(log.events().empty());
    std::vector<std::string> shown;
    for (const auto& n : notices) shown.push_back(n.content);
    EXPECT_EQ(shown, (Strings{"the nickname has been registed", "your account is banning", "data error!"}));
}

TEST_F(PlayerStorageTest, WatchedAdvertCountsAdvancesTasksThenTellsTheServerAtTheEndOfTheFrame) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    PushRole(Role(1));
    Push<TaskDataProtocol>("sTaskData", {{"daily_tasks_json", R"([{"cfgId":2,"progress":1,"state":0}])"}});
    EventLog log;
    // The coroutine runs up to its first wait inside this call, so the advert count, the task
    // progress (1 to 2) and the refresh event are already there on the next line. The message to
    // the server needs a frame to pass.
    player->StartCoroutine(player->RewardAdCompleted());
    EXPECT_EQ(player->m_RoleData->DailyAdVideoPlayedTimes, 1);
    EXPECT_EQ(taskStorage->GetTaskById(2)->progress, 2);
    EXPECT_EQ(log.events(), Strings{"task_refresh"});
    EXPECT_TRUE(server.Flush().empty());  // not before the end of the frame
    engine::Engine::RunFrame(1.0f / 60);
    EXPECT_EQ(server.Flush(), Strings{"cRewardAdCompleted"});
}
