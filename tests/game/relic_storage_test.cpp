#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StorageFixture.h"
#include "app/IApplicationStatus.h"
#include "engine/TypeRegistry.h"
#include "game/Protocols.h"

using namespace storagetest;
using Strings = std::vector<std::string>;

// The loot-reveal status lives with the screens; the game tests stand in a
// status of that class name.
class RelicLootStatus : public IApplicationStatus {};
MUSEUM_REGISTER_TYPE(RelicLootStatus, IApplicationStatus);

namespace {

class RelicStorageTest : public StorageTest {
protected:
    void Relics(const std::string& json) { Push<RelicDataProtocol>("sRelicData", {{"relics_json", json}}); }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& [id, r] : relic->RelicMap()) ids.push_back(id);
        return ids;
    }
    std::vector<int32_t> Drain() {
        std::vector<int32_t> ids;
        for (int32_t id = relic->FirstRelic(); id != -1; id = relic->FirstRelic()) ids.push_back(id);
        return ids;
    }
};

}  // namespace

TEST_F(RelicStorageTest, TenExcavationsAddPiecesQueueTheRevealAndEnterTheLootStatus) {
    Relics(R"([{"cfgId":2101,"amount":2,"star":1}])");
    guideKey = "3";
    nextGuideKey = "4";
    EventLog log;
    Push<ExcavateProtocol>("sExcavate",
                           {{"result", 0}, {"times", 10}, {"relicResult", {2102, 2101, 2102, 3301, 2102}}});
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "reset_hall_items"}));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RelicLootStatus");
    EXPECT_EQ(guideNexts, Strings{"3"});
    EXPECT_EQ(relic->ExcavateTimes(), 10);

    const RelicData* fresh = relic->GetRelicById(2102);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->amount, 3);
    EXPECT_EQ(fresh->star, 1);
    ASSERT_NE(fresh->cfg, nullptr);  // rows looked up
    EXPECT_EQ(relic->GetRelicById(2101)->amount, 3);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2101, 2102, 3301}));
    EXPECT_EQ(relic->ExcavateLoot(), (std::vector<int32_t>{2102, 2101, 2102, 3301, 2102}));
    EXPECT_EQ(relic->LootQueueCount(), 5);
    EXPECT_EQ(relic->BestRare(), 3);
    EXPECT_EQ(Drain(), (std::vector<int32_t>{2102, 2101, 2102, 3301, 2102}));
    EXPECT_EQ(relic->LootQueueCount(), 0);
    EXPECT_EQ(relic->FirstRelic(), -1);
}

TEST_F(RelicStorageTest, GuideAdvancesOnlyAtStepsThreeAndTwelve) {
    for (const auto& [step, advances] : std::vector<std::pair<std::string, bool>>{{"3", true}, {"4", false}, {"12", true}, {"", false}}) {
        guideKey = step;
        guideNexts.clear();
        Push<ExcavateProtocol>("sExcavate", {{"result", 0}, {"times", 1}, {"relicResult", {2101}}});
        EXPECT_EQ(guideNexts.size(), advances ? 1u : 0u) << "step " << step;
    }
}

TEST_F(RelicStorageTest, RefusedExcavationsChangeNothing) {
    relic->AddRelic(2101, 1);
    EventLog log;
    Push<ExcavateProtocol>("sExcavate", {{"result", 1}, {"times", 10}, {"relicResult", {2102}}});
    Push<ExcavateProtocol>("sExcavate", {{"result", 2}, {"times", 10}, {"relicResult", {2102}}});
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "loading_finish"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].content, "金币不足");
    EXPECT_EQ(Ids(), std::vector<int32_t>{2101});
    EXPECT_EQ(relic->ExcavateTimes(), 1);
    EXPECT_EQ(relic->LootQueueCount(), 1);
    EXPECT_FALSE(ApplicationStatusManager::s_currentAppStatusName.has_value());
}

TEST_F(RelicStorageTest, ExcavationWithoutAResultListStillSucceeds) {
    Push<ExcavateProtocol>("sExcavate", {{"result", 0}, {"times", 1}});
    EXPECT_TRUE(relic->RelicMap().empty());
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RelicLootStatus");
}

TEST_F(RelicStorageTest, RequestsClearTheLootAndSendTheirTexts) {
    RequestPeer server;
    ASSERT_TRUE(server.connected());
    relic->AddRelic(2101, 1);
    relic->RequestExcavate(10);
    EXPECT_TRUE(relic->ExcavateLoot().empty());
    EXPECT_EQ(relic->LootQueueCount(), 0);
    relic->RequestExcavate(1);
    relic->RequestPromote(12);
    EXPECT_EQ(server.Flush(), (Strings{"cExcavate 10", "cExcavate 1", "cPromoteRelic 12"}));
}

TEST_F(RelicStorageTest, BestRarityOfTheLootIsAtLeastTwo) {
    EXPECT_EQ(relic->BestRare(), 2);
    relic->AddRelic(2101, 1);
    relic->AddRelic(4201, 1);
    EXPECT_EQ(relic->BestRare(), 4);
}

TEST_F(RelicStorageTest, RelicsByTypeAndKindCounts) {
    Relics(R"([{"cfgId":2301,"amount":1,"star":1},{"cfgId":2101,"amount":1,"star":1},
               {"cfgId":3301,"amount":1,"star":2},{"cfgId":4201,"amount":1,"star":1}])");
    auto ids = [&](int type) {
        std::vector<int32_t> out;
        for (const auto& [id, r] : relic->GetRelicMap(type)) out.push_back(id);
        return out;
    };
    EXPECT_EQ(ids(7), (std::vector<int32_t>{2301, 2101, 3301, 4201}));
    EXPECT_EQ(ids(3), (std::vector<int32_t>{2301, 3301}));
    EXPECT_EQ(ids(5), std::vector<int32_t>{});
    auto view = relic->GetRelicMap(1);
    relic->AddRelic(2102, 1);  // read when enumerated
    std::vector<int32_t> later;
    for (const auto& [id, r] : view) later.push_back(id);
    EXPECT_EQ(later, (std::vector<int32_t>{2101, 2102}));

    EXPECT_EQ(relic->GetRelicMaxCountByType(7), 6);
    EXPECT_EQ(relic->GetRelicMaxCountByType(1), 2);
    EXPECT_EQ(relic->GetRelicMaxCountByType(3), 3);
    EXPECT_THROW(relic->GetRelicMaxCountByType(6), std::out_of_range);
}

TEST_F(RelicStorageTest, PromotionReplacesTheRecordInPlaceAndRaisesInOrder) {
    Relics(R"([{"cfgId":2101,"amount":5,"star":1},{"cfgId":2102,"amount":1,"star":1}])");
    EventLog log;
    Push<PromoteRelicProtocol>("sPromoteRelic",
                               {{"result", 0}, {"relicData", {{"cfgId", 2101}, {"amount", 3}, {"star", 2}}}});
    EXPECT_EQ(log.events(), (Strings{"promote_response 2101/5/1 2101/3/2", "relic_promoted 2101", "reset_relics",
                                     "reset_hall_items", "update_exp"}));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2101, 2102}));
    const RelicData* promoted = relic->GetRelicById(2101);
    EXPECT_EQ(promoted->star, 2);
    EXPECT_NE(promoted->cfg, nullptr);
}

TEST_F(RelicStorageTest, RefusedPromotionsReleaseTheLoadingIndicatorAndChangeNothing) {
    Relics(R"([{"cfgId":2101,"amount":1,"star":1}])");
    for (int result : {1, 2, 3, 4}) {
        notices.clear();
        EventLog log;
        Push<PromoteRelicProtocol>("sPromoteRelic",
                                   {{"result", result}, {"relicData", {{"cfgId", 2101}, {"amount", 0}, {"star", 2}}}});
        EXPECT_EQ(log.events(), Strings{"loading_finish"}) << "result " << result;
        EXPECT_EQ(notices.size(), result == 3 ? 1u : 0u);
        if (result == 3) {
            EXPECT_EQ(notices[0].content, "need more chips");
        }
        EXPECT_EQ(relic->GetRelicById(2101)->star, 1);
    }
}

TEST_F(RelicStorageTest, PromotionOfAnUnknownRelicIsAnErrorThatChangesNothing) {
    Relics(R"([{"cfgId":2101,"amount":1,"star":1}])");
    testsupport::LogCapture logs;
    EventLog log;
    Push<PromoteRelicProtocol>("sPromoteRelic",
                               {{"result", 0}, {"relicData", {{"cfgId", 3301}, {"amount", 0}, {"star", 2}}}});
    Push<PromoteRelicProtocol>("sPromoteRelic", {{"result", 0}});
    EXPECT_EQ(Ids(), std::vector<int32_t>{2101});
    EXPECT_EQ(logs.Errors().size(), 2u);
    EXPECT_EQ(log.events(), (Strings{"loading_finish", "loading_finish"}));
}

TEST_F(RelicStorageTest, RelicListPushReplacesTheCollection) {
    relic->AddRelic(5301, 1);
    EventLog log;
    Relics(R"([{"cfgId":3301,"amount":4,"star":3},{"cfgId":2101,"amount":0,"star":5}])");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3301, 2101}));
    EXPECT_EQ(relic->GetRelicById(3301)->amount, 4);
    EXPECT_EQ(relic->GetRelicById(2101)->GetRelicType(), 1);
    Relics("[]");
    EXPECT_TRUE(relic->RelicMap().empty());
    EXPECT_TRUE(log.events().empty());
}

TEST_F(RelicStorageTest, BadRelicListsAreDroppedAndAnIdTwiceKeepsTheRecordsBefore) {
    Relics(R"([{"cfgId":2101,"amount":1,"star":1}])");
    testsupport::LogCapture logs;
    for (const char* bad : {"[{\"cfgId\":", "{\"cfgId\":1}", R"([{"cfgId":"2101"}])"}) {
        Relics(bad);
        EXPECT_EQ(Ids(), std::vector<int32_t>{2101}) << bad;
    }
    EXPECT_EQ(logs.Errors().size(), 3u);

    Relics(R"([{"cfgId":2102,"amount":1,"star":1},{"cfgId":3301,"amount":1,"star":1},
               {"cfgId":2102,"amount":9,"star":1},{"cfgId":4201,"amount":1,"star":1}])");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2102, 3301}));
    EXPECT_EQ(relic->GetRelicById(2102)->amount, 1);
    EXPECT_EQ(logs.Errors().size(), 4u);
}

TEST_F(RelicStorageTest, MailAttachmentsAddRelicsButNotGold) {
    EventLog log;
    Push<MailAttachmentLootProtocol>(
        "sMailAttachmentLoot",
        {{"result", 0}, {"mailId", 5}, {"attachmentList", {{{"cfgId", 1}, {"amount", 500}}, {{"cfgId", 2301}, {"amount", 2}}}}});
    EXPECT_EQ(Ids(), std::vector<int32_t>{2301});
    EXPECT_EQ(relic->GetRelicById(2301)->amount, 2);
    EXPECT_EQ(relic->ExcavateLoot(), std::vector<int32_t>{2301});
    // The mail storage releases the loading indicator for the same reply.
    EXPECT_EQ(log.events(), (Strings{"mail_refresh", "update_exp", "loading_finish"}));

    for (int refused : {1, 2, 3}) {
        log.Clear();
        Push<MailAttachmentLootProtocol>(
            "sMailAttachmentLoot", {{"result", refused}, {"attachmentList", {{{"cfgId", 2101}, {"amount", 1}}}}});
        EXPECT_EQ(log.events(), Strings{"loading_finish"});
        EXPECT_EQ(relic->GetRelicById(2101), nullptr);
    }
}
