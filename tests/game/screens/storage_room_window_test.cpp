// The storage room, the relic card and the promotion against the local game
// server: rows in the storage order, card modes, the promote road through
// taps, and the promotion window's edge relics.
#include <gtest/gtest.h>

#include "ServerScreensFixture.h"
#include "game/screens/PromoteSucceedWindow.h"
#include "game/screens/Relic.h"
#include "game/screens/RelicItem.h"
#include "game/screens/RelicPromoteWindow.h"
#include "game/screens/StorageRoomWindow.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "game/StorageHelper.h"

using namespace screenstest;

namespace {

// Opens the storage room over five known relics and reaches its list by row and card. In storage
// order they are 4101, 3101, 2101, 5101 and 2201, so the first four fill row 0 and the five-star
// relic stands alone in row 1.
class StorageRoomTest : public ServerScreens {
protected:
    void SetUp() override {
        ServerScreens::SetUp();
        peers::GamePlayer p;
        // Promotable: 4101 (purple, 16 of 16 at star 4), 3101 (blue), 2101
        // (green, 2 of 2); then 5101 (golden, 3 of 4) and 2201 (five stars).
        p.relics = {{2101, 2, 1}, {5101, 3, 2}, {2201, 1, 5}, {3101, 4, 2}, {4101, 16, 4}};
        // The player signs in before the window opens, so the list is built from these relics.
        SignIn(p);
        room = static_cast<StorageRoomWindow*>(UIManager::OpenUIWindow("StorageRoomWindow"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use room
        // unchecked.
        ASSERT_NE(room, nullptr);
    }
    ReusingScrollRect* List() { return room->m_StorageRoom.get(); }
    // Gives null when the list shows no item at that index; the tests use this to see that a row
    // is gone.
    RelicItem* Row(int i) { return dynamic_cast<RelicItem*>(List()->GetItem(i)); }
    // The relic ids of a shown row's visible cards.
    std::vector<int> RowIds(int i) {
        std::vector<int> ids;
        RelicItem* row = Row(i);
        // A missing row counts as an empty one, so callers can compare ids without a null check.
        if (!row) return ids;
        for (int k = 0; k < 4; ++k) {
            auto* card = dynamic_cast<Relic*>(row->GetUIBase("Relic" + std::to_string(k)));
            // The last row keeps all four cards and hides the spare ones, so only active cards
            // count.
            if (card && card->gameObject()->activeSelf()) ids.push_back(card->m_RelicId);
        }
        return ids;
    }
    // Needs a row that is shown now, since the result of Row is dereferenced without a check.
    engine::GameObject* Card(int row, int k) { return Child(Row(row)->gameObject(), "Relic" + std::to_string(k)); }
    // Counts the table rows of one type, with 7 counting them all. The comparison adds 0 or 1 for
    // each row, and the expected totals follow the shipped table instead of being fixed here.
    static int KindCount(int type) {
        int n = 0;
        for (const auto& [id, row] : *ConfigHelper::GetAll<gem_info>()) n += type == 7 || row->Type() == type;
        return n;
    }
    StorageRoomWindow* room = nullptr;
};

}  // namespace

TEST_F(StorageRoomTest, ListsRelicsInStorageOrderFourToARow) {
    EXPECT_EQ(RowIds(0), (std::vector<int>{4101, 3101, 2101, 5101}));
    EXPECT_EQ(RowIds(1), (std::vector<int>{2201}));
    // The 5 counts the relics held, not their pieces, of which there are 2 + 3 + 1 + 4 + 16 = 26.
    EXPECT_EQ(TextOf(room->gameObject(), "Text_Progress"), "收集进度5/" + std::to_string(KindCount(7)));
    // The five-star card: full bar, pieces only, no promotable mark, both buttons.
    engine::GameObject* five = Card(1, 0);
    EXPECT_EQ(TextOf(five, "Text_Amount"), "1");
    EXPECT_FLOAT_EQ(Child(five, "Slider_Amount")->GetComponent<engine::Slider>()->value(), 1.0f);
    EXPECT_FALSE(Shown(five, "Image_Up"));
    EXPECT_TRUE(Shown(five, "Button_Promote"));
    EXPECT_TRUE(Shown(five, "Button_Show"));
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(Shown(five, "Stars/Image_Star" + std::to_string(k)));
    // A promotable card below five stars.
    engine::GameObject* green = Card(0, 2);
    EXPECT_EQ(TextOf(green, "Text_Name"), "青釉刻花碗");
    EXPECT_EQ(TextOf(green, "Text_Amount"), "2/2");
    EXPECT_TRUE(Shown(green, "Image_Up"));
    EXPECT_FALSE(Shown(green, "Button_Show"));
    // Star images are numbered from 0, so a one-star relic shows Image_Star0 and nothing from
    // Image_Star1 on.
    EXPECT_TRUE(Shown(green, "Stars/Image_Star0"));
    EXPECT_FALSE(Shown(green, "Stars/Image_Star1"));
    EXPECT_EQ(Child(green, "Image_Rare_Frame")->GetComponent<engine::Image>()->m_sprite, "frame_green");
    // The last row hides its cards 1 to 3.
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(Card(1, k)->activeSelf());
}

TEST_F(StorageRoomTest, TypeToggleFiltersAndCountsThatType) {
    ASSERT_NE(Tap("Normal/StorageRoomWindow/Toggles/Toggle_Type1"), nullptr);
    EXPECT_EQ(room->m_RelicType, 1);
    EXPECT_EQ(RowIds(0), (std::vector<int>{4101, 3101, 2101, 5101}));
    // 2201 is the one relic not of type 1. Without it the other four fill row 0 exactly, and row 1
    // has to go.
    EXPECT_EQ(Row(1), nullptr);
    EXPECT_EQ(TextOf(room->gameObject(), "Text_Progress"), "收集进度4/" + std::to_string(KindCount(1)));
    ASSERT_NE(Tap("Normal/StorageRoomWindow/Toggles/Toggle_Type2"), nullptr);
    EXPECT_EQ(RowIds(0), (std::vector<int>{2201}));
    ASSERT_NE(Tap("Normal/StorageRoomWindow/Toggles/Toggle_Type6"), nullptr);
    // No relic of type 6 is held, so the list has no row at all and the count starts at 0.
    EXPECT_EQ(Row(0), nullptr);
    EXPECT_EQ(TextOf(room->gameObject(), "Text_Progress"), "收集进度0/" + std::to_string(KindCount(6)));
}

TEST_F(StorageRoomTest, PromotesARelicFromItsCardThroughTheServer) {
    // Card 2 of row 0 is 2101, which holds 2 of the 2 pieces it needs at one star.
    ASSERT_NE(TapObject(Child(Card(0, 2), "Button_Promote")), nullptr);
    auto* promote = UIManager::GetUI<RelicPromoteWindow>();
    ASSERT_TRUE(IsOpen("RelicPromoteWindow"));
    EXPECT_EQ(promote->m_RelicId, 2101);
    engine::GameObject* w = promote->gameObject();
    EXPECT_EQ(TextOf(w, "Text_Fame_Current"), "1");
    EXPECT_EQ(TextOf(w, "Text_Fame_Up"), "2");
    EXPECT_EQ(TextOf(w, "Text_Fame_Tip"), "声望");
    EXPECT_TRUE(Shown(w, "Button_Promote"));
    // The preview: two stars, no piece bar (0 pieces left, below the star-2 cost).
    EXPECT_TRUE(Shown(w, "Relic_Destination/Stars/Image_Star1"));
    EXPECT_FALSE(Shown(w, "Relic_Destination/Slider_Amount"));
    EXPECT_TRUE(Shown(w, "Relic_Destination/Button_Show"));
    EXPECT_FALSE(Shown(w, "Relic_Source/Button_Promote"));
    EXPECT_EQ(TextOf(w, "Description/Content/RelicDescription/Text_Age"), "※ 宋代");
    EXPECT_EQ(TextOf(w, "Description/Content/RelicDescription/Text_Belong"), "※ 现藏本馆");

    ASSERT_NE(Tap("PopUp/RelicPromoteWindow/Button_Promote"), nullptr);
    Frames(10);  // the press tween
    ASSERT_TRUE(WaitForRequest("cPromoteRelic 2101")) << testing::PrintToString(Requests());
    // The popup depends on the server's answer, so the test pumps until it is open instead of
    // counting frames.
    ASSERT_TRUE(testsupport::PumpUntil([] { return IsOpen("PromoteSucceedWindow"); }));
    Frames(3);
    EXPECT_FALSE(IsOpen("LoadingWindow"));
    EXPECT_FALSE(IsOpen("RelicPromoteWindow"));
    engine::GameObject* popup = UIManager::GetUI("PromoteSucceedWindow")->gameObject();
    EXPECT_EQ(TextOf(popup, "root/Text_Note"), "升星成功");
    EXPECT_EQ(TextOf(popup, "root/Text_Source"), "1");
    EXPECT_EQ(TextOf(popup, "root/Text_Destination"), "2");
    EXPECT_TRUE(Shown(popup, "root/Node_Promote"));
    EXPECT_FALSE(Shown(popup, "root/Node_Extend"));
    // Rebuilt behind the popup: the green relic now at two stars without pieces.
    EXPECT_EQ(RowIds(0), (std::vector<int>{4101, 3101, 5101, 2201}));
    // At two stars with no pieces, 2101 can't be promoted any more. Of the relics that can't,
    // golden 5101 leads by rarity, and 2201 comes before 2101 because both are green and it has
    // five stars against two. That makes 2101 the fifth relic, the first of row 1.
    EXPECT_EQ(RowIds(1), (std::vector<int>{2101}));
    // The stored relic has to change too, not just the cards drawn from it.
    EXPECT_EQ(StorageHelper::Relic()->GetRelicById(2101)->star, 2);

    ASSERT_NE(Tap("PopUp/PromoteSucceedWindow/root/Button_Close"), nullptr);
    EXPECT_FALSE(IsOpen("PromoteSucceedWindow"));
    // The whole road sends one request; closing the popup adds none.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"cPromoteRelic 2101"}));

    // The promotion window faded out on closing; opened again it shows at full alpha.
    Frames(30);
    ASSERT_NE(TapObject(Child(Card(0, 0), "Button_Promote")), nullptr);
    ASSERT_TRUE(IsOpen("RelicPromoteWindow"));
    // The pointer from the first opening is still good because the closed window is kept and used
    // again. That is also why a faded alpha could carry over into this opening.
    EXPECT_EQ(promote->m_RelicId, 4101);
    Frames(2);
    EXPECT_FLOAT_EQ(Child(w, "Button_Promote")->GetComponent<engine::Image>()->color().a, 1.0f);
    EXPECT_FLOAT_EQ(Child(w, "Relic_Source/Image_Dark_Bg")->GetComponent<engine::Image>()->color().a, 1.0f);
}

TEST_F(StorageRoomTest, FiveStarRelicIsShownAsItIsWithoutPromoteButton) {
    auto* promote = static_cast<RelicPromoteWindow*>(UIManager::OpenUIWindow("RelicPromoteWindow"));
    // No card was tapped to get here, so Refresh hands the relic id to the window directly.
    promote->Refresh({std::any(2201)});
    engine::GameObject* w = promote->gameObject();
    EXPECT_FALSE(Shown(w, "Button_Promote"));
    // There is no sixth star to preview, so the destination side shows the relic as it stands;
    // Image_Star4 is its fifth star.
    EXPECT_TRUE(Shown(w, "Relic_Destination/Stars/Image_Star4"));
    EXPECT_EQ(TextOf(w, "Relic_Destination/Text_Amount"), "1");
    // Nothing can be gained at five stars, so both fame values have to agree.
    EXPECT_EQ(TextOf(w, "Text_Fame_Up"), TextOf(w, "Text_Fame_Current"));
    EXPECT_EQ(TextOf(w, "Text_Fame_Current"), "17");  // lv5 16 + one piece of overflow 1
}

// Counterpart of the five-star case above: there one piece left over adds 1 to 16, here 16 - 16
// leaves none, so the preview is the bare value of the new star.
TEST_F(StorageRoomTest, PreviewFameWithNoPiecesLeftCountsNoOverflow) {
    auto* promote = static_cast<RelicPromoteWindow*>(UIManager::OpenUIWindow("RelicPromoteWindow"));
    promote->Refresh({std::any(4101)});
    // Star 4 -> 5 spends all 16 pieces: lv5 of purple, nothing over.
    EXPECT_EQ(TextOf(promote->gameObject(), "Text_Fame_Up"), "160");
    EXPECT_EQ(TextOf(promote->gameObject(), "Text_Fame_Current"), "80");
}

TEST_F(StorageRoomTest, ARecycledRowForgetsTheCardsOfItsEarlierRelics) {
    RelicItem* row = Row(0);
    ASSERT_NE(row, nullptr);
    RelicData other;
    other.cfgId = 2601;
    other.amount = 1;
    other.star = 1;
    // Refills a live row, as the list does when it reuses one. Only Relic0 gets data, so the ids
    // of all four earlier cards have to leave the map, not just the one that is replaced.
    row->SetContent(0, {{"Relic0", other}});
    EXPECT_EQ(row->m_RelicMap.size(), 1u);
    EXPECT_EQ(row->m_RelicMap.count(4101), 0u);
    EXPECT_EQ(row->m_RelicMap.count(2601), 1u);
    EventHelper::Emit(GameEvents::RelicPromoted, 4101);  // no card of this row shows it any more
    // Relic0 showed 4101 before, so an old entry would have led the event to this card.
    EXPECT_EQ(dynamic_cast<Relic*>(row->GetUIBase("Relic0"))->m_RelicId, 2601);
}

TEST_F(StorageRoomTest, RowsListenOnceWhileShownAndLeaveTheBusWhenClosed) {
    // One listener for each shown row: five relics at four to a row make two.
    EXPECT_EQ(Listeners<int>("relic_promoted"), 2u);
    UIManager::CloseUIWindow(room, false);
    EXPECT_EQ(Listeners<int>("relic_promoted"), 0u);
    // Repeats the cycle because a subscription left behind by a close or a rebuild would pile up,
    // giving 4 or more where 2 is expected.
    for (int i = 0; i < 3; ++i) {
        room = static_cast<StorageRoomWindow*>(UIManager::OpenUIWindow("StorageRoomWindow"));
        EXPECT_EQ(Listeners<int>("relic_promoted"), 2u);  // pooled rows taken back listen once
        // Rebuilds the list while the window stays open, when the rows in use are already
        // listening.
        room->OnResetData();
        EXPECT_EQ(Listeners<int>("relic_promoted"), 2u);
        UIManager::CloseUIWindow(room, false);
    }
    EXPECT_EQ(Listeners<int>("relic_promoted"), 0u);
}

TEST_F(StorageRoomTest, TheShowButtonOpensTheRelicLargeWithItsStars) {
    // Card 0 of row 1 is the five-star relic 2201, whose card shows this button.
    ASSERT_NE(TapObject(Child(Card(1, 0), "Button_Show")), nullptr);
    ASSERT_TRUE(IsOpen("RelicShowWindow"));
    engine::GameObject* w = UIManager::GetUI("RelicShowWindow")->gameObject();
    EXPECT_EQ(TextOf(w, "Relic_Loot/Text_Name"), "素面玉璧");
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(Shown(w, "Relic_Loot/Stars/Image_Star" + std::to_string(k))) << k;
    Frames(15);  // the enter tween
    ASSERT_NE(Tap("PopUp/RelicShowWindow/Button_Close"), nullptr);
    EXPECT_FALSE(IsOpen("RelicShowWindow"));
}
