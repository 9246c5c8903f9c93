// The mail screen against the local game server: list order, a mail read in
// full, collect-all, a list that follows the collection at once, and mails
// that don't fit.
#include <gtest/gtest.h>

#include "ServerScreensFixture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/MailData.h"
#include "game/screens/MailCell.h"
#include "game/screens/MailWindow.h"
#include "game/screens/TipsHelper.h"
#include "game/StorageHelper.h"

using namespace screenstest;

namespace {

// Gives n attachments of the same item with the amounts 1 to n, so that an amount shown on screen
// tells which position it came from.
std::vector<peers::GameAttachment> Many(int n) {
    std::vector<peers::GameAttachment> list;
    for (int i = 0; i < n; ++i) list.push_back({2101, i + 1});
    return list;
}

class MailWindowTest : public ServerScreens {
protected:
    // Signs a player in with the given mails and opens the mail window on them. Scripts replace
    // the server's answers to the named requests. The other helpers need window, so this comes
    // first in each test.
    void Open(std::vector<peers::GameMail> mails, std::vector<peers::GameScript> scripts = {}) {
        peers::GamePlayer p;
        p.mails = std::move(mails);
        p.nextMailId = 100;
        SignIn(p, std::move(scripts));
        window = static_cast<MailWindow*>(UIManager::OpenUIWindow("MailWindow"));
        ASSERT_NE(window, nullptr);
    }
    ReusingScrollRect* List() { return window->m_MailList.get(); }
    // Reads the ids from the list's data rows, in order, and not from the cells, so a row counts
    // even if no cell shows it.
    std::vector<int64_t> Ids() {
        std::vector<int64_t> ids;
        for (const auto& row : List()->m_datas) ids.push_back(std::any_cast<MailData>(row.at("MailObj")).id);
        return ids;
    }
    // Searches the cells that exist now and gives null if none shows the mail. Cells can be reused
    // for other rows, so look one up again after the list has changed.
    MailCell* CellOf(int64_t id) {
        for (auto& ref : List()->m_items)
            if (auto* c = dynamic_cast<MailCell*>(ref.get()); c && c->m_mail.id == id) return c;
        return nullptr;
    }
    static bool LootEnabled(MailCell* cell) {
        return Child(cell->gameObject(), "Button_Loot")->GetComponent<engine::Button>()->IsInteractable();
    }
    static std::string Sprite(MailCell* cell, const char* path) {
        return Child(cell->gameObject(), path)->GetComponent<engine::Image>()->m_sprite;
    }
    MailWindow* window = nullptr;
};

}  // namespace

TEST_F(MailWindowTest, ListsByStateThenNewestAndShowsTheFirstAttachment) {
    // State 0 comes before 1 and 1 before 2, and within a state the higher id is first: 7, 5, then
    // 3, then 9. Mail 5 has the later deadline but still follows 7, so the deadline doesn't
    // decide.
    Open({{5, 0, 1, {{1, 1500}}, kNow + 100}, {9, 2, 1, {{2101, 1}}, kNow}, {7, 0, 1, Many(8), kNow}, {3, 1, 1, {}, kNow}});
    EXPECT_EQ(Ids(), (std::vector<int64_t>{7, 5, 3, 9}));
    // Opening the window clears the mark for new mail, even with two mails still in state 0.
    EXPECT_FALSE(MailStorage::Instance()->IsNew());
    MailCell* gold = CellOf(5);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(TextOf(gold->gameObject(), "Text_Title"), "感谢信");
    EXPECT_EQ(TextOf(gold->gameObject(), "Text_Date"), MailCell::DateText(kNow + 100));
    // Amounts are shortened: 1500 is shown as 1.5k. Item 1 has the coin icon.
    EXPECT_EQ(TextOf(gold->gameObject(), "Attachment/Text_Num"), "1.5k");
    EXPECT_EQ(Child(gold->gameObject(), "Attachment/Image_Item")->GetComponent<engine::Image>()->m_sprite, "icon_coin");
    EXPECT_TRUE(LootEnabled(gold));
    // Taken: gray and disabled. Without attachments: no preview, green and enabled.
    EXPECT_FALSE(LootEnabled(CellOf(9)));
    EXPECT_EQ(Sprite(CellOf(9), "Button_Loot/Image_Loot_Left"), "btn_4_gray_left");
    EXPECT_FALSE(Shown(CellOf(3)->gameObject(), "Attachment"));
    EXPECT_TRUE(LootEnabled(CellOf(3)));
    EXPECT_EQ(Sprite(CellOf(3), "Button_Loot/Image_Loot_Right"), "btn_4_green_right");
}

TEST(MailCellDate, DeadlineIsWrittenWithoutTimeZone) {
    // Both expected texts are in UTC with the month first, so the result must not depend on the
    // time zone of the machine.
    EXPECT_EQ(MailCell::DateText(0), "01/01/1970 00:00:00");
    EXPECT_EQ(MailCell::DateText(1'700'000'000), "11/14/2023 22:13:20");
}

TEST_F(MailWindowTest, ReadsAMailInFullAndCollectsAllAttachments) {
    // The server answers the collection without its usual mail-state push:
    // the list must not wait for one.
    peers::GameScript answer{"cMailAttachmentLoot",
                             {{"sMailAttachmentLoot", R"({"result":0,"mailId":-9,"attachmentList":)"
                                                      R"([{"cfgId":1,"amount":1500},{"cfgId":2101,"amount":3}]})"}}};
    Open({{5, 0, 1, {{1, 1500}}, kNow}, {7, 0, 1, Many(8), kNow}, {3, 0, 1, {}, kNow}}, {answer});
    // The player may hold no pieces of 2101 yet, which counts as 0. The gain is checked as a
    // difference further down.
    const int pieces = StorageHelper::Relic()->GetRelicById(2101) ? StorageHelper::Relic()->GetRelicById(2101)->amount : 0;

    ASSERT_NE(TapObject(Child(CellOf(7)->gameObject(), "Button_Open")), nullptr);
    Frames(8);
    ASSERT_TRUE(IsOpen("MailInfoWindow"));
    engine::GameObject* info = UIManager::GetUI("MailInfoWindow")->gameObject();
    EXPECT_EQ(TextOf(info, "Text_Title"), "感谢信");
    EXPECT_EQ(TextOf(info, "Text_Content"), "感谢您对本馆的支持，请收下这份礼物。");
    // The mail has eight attachments; the first six nodes are checked.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Shown(info, "Attachments/Attachment_" + std::to_string(i))) << i;
    // Many() numbers its amounts from 1, so the node with index 5 shows 6.
    EXPECT_EQ(TextOf(info, "Attachments/Attachment_5/Text_Num"), "6");
    ASSERT_NE(Tap("PopUp/MailInfoWindow/Button_Close"), nullptr);
    Frames(2);
    EXPECT_FALSE(IsOpen("MailInfoWindow"));

    ASSERT_NE(Tap("PopUp/MailWindow/Button_Loot_All"), nullptr);
    Frames(10);  // the press animation runs first
    // The mail id -9 stands for collect-all, in the request and in the scripted answer.
    ASSERT_TRUE(WaitForRequest("cMailAttachmentLoot -9")) << testing::PrintToString(Requests());
    // The cell is looked up on each pass because the refresh may hand the row to another cell. The
    // button turning off shows that the answer alone marked the mail as taken.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return CellOf(5) && !LootEnabled(CellOf(5)); }));
    EXPECT_FALSE(LootEnabled(CellOf(7)));
    // A mail without attachments has nothing to take, so the collection leaves it as it was, which
    // also puts it first in the new order.
    EXPECT_TRUE(LootEnabled(CellOf(3)));
    EXPECT_EQ(Ids(), (std::vector<int64_t>{3, 7, 5}));  // the taken ones now last
    EXPECT_FALSE(IsOpen("LoadingWindow"));
    // The amount comes from the answer, which grants 3, and not from adding up the mail's own
    // attachments, which would give 36.
    EXPECT_EQ(StorageHelper::Relic()->GetRelicById(2101)->amount, pieces + 3);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"cMailAttachmentLoot -9"}));
}

TEST_F(MailWindowTest, CollectAllWithNothingLeftShowsANoticeAndSendsNothing) {
    // One mail is already taken and the other has no attachments, so neither leaves anything to
    // collect.
    Open({{9, 2, 1, {{2101, 1}}, kNow}, {3, 0, 1, {}, kNow}});
    ASSERT_NE(Tap("PopUp/MailWindow/Button_Loot_All"), nullptr);
    Frames(10);
    ASSERT_FALSE(TipsHelper::Instance()->Notices().empty());
    EXPECT_EQ(TipsHelper::Instance()->Notices().back().content, "暂无邮件");
    EXPECT_FLOAT_EQ(TipsHelper::Instance()->Notices().back().time, 0.75f);
    EXPECT_FALSE(IsOpen("LoadingWindow"));
    // Collecting a mail without attachments sends nothing either (input is
    // back once the notice has gone).
    Frames(60);
    // This button is enabled even though the mail is empty, so the click does reach the handler,
    // which must then send nothing.
    ASSERT_NE(TapObject(Child(CellOf(3)->gameObject(), "Button_Loot")), nullptr);
    Frames(8);
    EXPECT_TRUE(Requests().empty()) << testing::PrintToString(Requests());
}

TEST_F(MailWindowTest, AnAttachmentTextThatDoesNotParseIsLoggedAndTheMailStillShows) {
    Open({{3, 0, 1, {}, kNow}});
    // The attachment field is itself JSON text, here cut off after its first key. The other fields
    // are in order, so the fault stays within this one field.
    Server().Push("sMailData", {{"mailList", {{{"id", 11}, {"mail_state", 0}, {"conten", 1},
                                               {"attachment", "[{\"cfgId\":"}, {"deadline", kNow}}}},
                                {"new_state", 1}});
    ASSERT_TRUE(testsupport::PumpUntil([] { return MailStorage::Instance()->m_MailDataMap.Find(11) != nullptr; }));
    // The push only fills the storage, which the line above waits for. The refresh is called by
    // hand to rebuild the list, and the frames after it let the cells appear.
    window->OnMailRefresh();
    Frames(2);
    MailCell* broken = CellOf(11);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(TextOf(broken->gameObject(), "Text_Title"), "感谢信");
    // A text that can't be parsed counts as no attachments, so the preview is hidden as for an
    // empty mail.
    EXPECT_FALSE(Shown(broken->gameObject(), "Attachment"));
    EXPECT_TRUE(m_log.Contains("attachment")) ;
}
