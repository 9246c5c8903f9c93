// The whole main road of a new player through the real client against the
// local servers, from the first tap: at each step the status, the open
// windows, the visible texts and what the game server received.
// MUSEUM_ROAD_DUMP=1 prints each step's screen and requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "client/PlaySession.h"
#include "client/ScreenText.h"
#include "engine/Application.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

namespace {

// One row of the road: the commands to run and the state expected after the last of them. Windows
// and texts may be listed in part, but received has to be complete, so an empty list states that
// the step sends nothing to the server.
struct Step {
    const char* what;
    std::vector<std::string> commands;
    const char* status;
    std::vector<std::string> windows;   // open, in drawing order (others may be between)
    std::vector<std::string> texts;     // visible
    std::vector<std::string> received;  // the game server's requests during the step, in order
    // Needed where order matters, as for the cards of ten excavations. Rows that leave it out get
    // false and check only that each text is present.
    bool textsInOrder = false;          // the texts also show in this order
};

// True when want is a subsequence of have. With have a, b, c the list a, c passes and c, a fails.
// Each match uses up its entry, so a name wanted twice must occur twice, and an empty want passes.
bool InOrder(const std::vector<std::string>& want, const std::vector<std::string>& have) {
    auto it = have.begin();
    for (const auto& w : want) {
        it = std::find(it, have.end(), w);
        if (it == have.end()) return false;
        // Moves past the match, so the next search cannot find the same entry again.
        ++it;
    }
    return true;
}

// Used for failure messages and the dump; two entries print as "a | b".
std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : " | ") + s;
    return out;
}

class MainRoad : public LocalPlayFixture {
protected:
    // Plays one step and checks what the player and the server see after it.
    void Play(const Step& s) {
        // Adds the step's name to each failure below, which is the only hint of where on the road
        // it happened.
        SCOPED_TRACE(s.what);
        // The server keeps the requests of the whole session. Remembering the count lets the step
        // look at its own part: with 3 requests before and 5 after, it checks the last 2.
        const size_t before = m_servers->game.RequestTexts().size();
        for (const auto& c : s.commands)
            ASSERT_EQ(m_session->Execute(c), PlaySession::Outcome::Ok) << c << ": " << m_session->LastError();
        // Taken after the last command, so a step with two taps is checked once, on the requests
        // of both.
        const auto all = m_servers->game.RequestTexts();
        const std::vector<std::string> received(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        const auto windows = ScreenText::OpenWindowNames();
        const auto texts = ScreenText::VisibleTexts();
        // Printed before the expectations, so a step that then fails them still shows its screen.
        if (std::getenv("MUSEUM_ROAD_DUMP"))
            std::cerr << "== " << s.what << "\nstatus " << ScreenText::StatusName() << "\nwindows " << Joined(windows)
                      << "\nreceived " << Joined(received) << "\n" << ScreenText::Print();
        EXPECT_EQ(ScreenText::StatusName(), s.status);
        // Other windows may lie between the expected ones, but their drawing order must hold.
        EXPECT_TRUE(InOrder(s.windows, windows)) << "open: " << Joined(windows);
        // Each text is searched from the start, so neither order nor repetition counts here.
        for (const auto& t : s.texts)
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << "no text " << t << "\n"
                                                                            << ScreenText::Print();
        // Runs in addition to the search above, and also catches a text that is listed twice but
        // shown once.
        if (s.textsInOrder) {
            EXPECT_TRUE(InOrder(s.texts, texts)) << "texts: " << Joined(texts);
        }
        // Compares the full lists, so an extra, missing or reordered request fails the step.
        EXPECT_EQ(received, s.received) << "received: " << Joined(received);
    }

};

}  // namespace

// The steps share one session and build on each other, so changing one can shift the numbers after
// it. Gold runs 1000, 900 after one excavation at 100, 890 after finishing the hall for 10, 2890
// with the reward of 2000, and 3390 with 500 of idle income. Two times ten excavations at 900
// leave 2490 and 1590; a task adds 1000 and the mail 300, which ends at 2890.
TEST_F(MainRoad, ANewPlayerPlaysFromTheSignInToTheMail) {
    // Start of the commands that tap a bottom tab; the toggle's name is appended. The storage
    // room's progress follows from the excavated cards: the first relic and six different ones
    // among the next ten give 7 of 18, and five new ones in the second ten give 12 of 18.
    const std::string tabs = "tap MajorBottomWindow/Node_Tabs/";
    // The beginner guide leads the first part (its overlay lets only the
    // highlighted widget through), so the road takes the guide's order.
    const std::vector<Step> road = {
        {"sign in", {"tap LoginWindow/Image_Window_TapTap/Button_Login_TapTap"}, "GameStatus",
         {"MajorGameWindow", "MajorTopWindow", "MajorBottomWindow", "GuideWindow"},
         {"1级展馆", "乡村陈列室", "1000", "10声望", "欢迎来到博物馆！先去遗址发掘第一件文物吧。"},
         {"_login  10001", "cCreateAccount player10001 ", "cLoadFinish"}},
        {"the guide's welcome", {"tap GuideWindow/mask"}, "GameStatus", {"MajorGameWindow", "GuideWindow"},
         {"点击“遗址”"}, {}},
        {"to the ruins", {tabs + "Toggle_Ruin"}, "RuinsStatus", {"RuinsWindow", "MajorBottomWindow", "GuideWindow"},
         {"发掘一次", "100", "发掘十次", "900", "点击“发掘一次”"}, {}},
        {"excavate once", {"tap RuinsWindow/Button_Excavate_Single"}, "RelicLootStatus",
         {"RelicLootViewerWindow", "GuideWindow"}, {"鎏金银壶", "获得了一件文物！点击继续"},
         {"cExcavate 1", "cGuideUpdate 6"}},
        {"reveal it", {"tap RelicLootViewerWindow/Button_Next"}, "RuinsStatus",
         {"RuinsWindow", "MajorTopWindow", "MajorBottomWindow", "GuideWindow"}, {"900", "10", "回到展馆看看"}, {}},
        {"upgrade the hall", {tabs + "Toggle_Hall", "tap MajorGameWindow/Button_Extend"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow", "PromoteSucceedWindow"},
         {"扩建成功", "1级", "2级", "100/小时", "400/小时", "扩建成功！点击关闭"}, {"cExtend", "cGuideUpdate 7"}},
        {"close the upgrade popup", {"tap PromoteSucceedWindow/root/Button_Close"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow"}, {"2级展馆", "小镇展览室", "扩建完成，点击领取奖励"}, {}},
        {"ask to finish at once", {"tap MajorGameWindow/Button_Extend"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow", "MessageBoxWindow"}, {"花费10金币立即完成扩建？", "确定", "取消"}, {}},
        {"finish at once", {"tap MessageBoxWindow/Image_Panel/Button_Confirm"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow"}, {"890", "2000"}, {"cExtendImmediately"}},
        {"collect the upgrade reward", {"tap MajorGameWindow/Button_Extend"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow"}, {"2890", "离开时展馆也有收益，点击“收益”"},
         {"cExtendLoot", "cGuideUpdate 9"}},
        {"open the idle income", {"tap MajorGameWindow/Button_Settle"}, "GameStatus",
         {"MajorGameWindow", "GuideWindow", "SettleAfkWindow"}, {"400/小时", "500", "点击领取收益"},
         {"cGuideUpdate 9"}},
        {"settle it", {"tap SettleAfkWindow/root/Button_Settle"}, "GameStatus", {"MajorGameWindow", "GuideWindow"},
         {"3390", "再去遗址发掘更多文物"}, {"cSettleAFK", "cGuideUpdate 11"}},
        {"the guide's ten excavations", {tabs + "Toggle_Ruin", "tap RuinsWindow/Button_Excavate_Multiple"},
         "RelicLootStatus", {"RelicLootViewerWindow", "GuideWindow"}, {"山水图卷", "点击跳过，一次看完全部文物"},
         {"cExcavate 10", "cGuideUpdate 13"}},
        {"skipped at the first card", {"tap RelicLootViewerWindow/Button_Skip"}, "ExcavateLootStatus",
         {"ExcavateLootDisplayWindow", "GuideWindow"},
         {"山水图卷", "墨竹图", "墨竹图", "素面玉璧", "青铜爵", "银簪", "竹雕笔筒", "素面玉璧", "山水图卷", "银簪",
          "发掘到的文物都放进了库房。"},
         {}, true},
        {"the display closed", {"tap ExcavateLootDisplayWindow/Button_Close"}, "RuinsStatus",
         {"RuinsWindow", "MajorTopWindow", "MajorBottomWindow", "GuideWindow"}, {"2490", "27", "点击“库房”查看你的收藏"},
         {}},
        {"the guide's last step", {tabs + "Toggle_Storege"}, "StorageRoomStatus",
         {"StorageRoomWindow", "MajorTopWindow", "MajorBottomWindow"}, {"收集进度7/18", "山水图卷", "鎏金银壶"}, {}},
        {"excavate ten", {tabs + "Toggle_Ruin", "tap RuinsWindow/Button_Excavate_Multiple"}, "RelicLootStatus",
         {"RelicLootViewerWindow"}, {"青花缠枝莲纹梅瓶"}, {"cExcavate 10"}},
        {"to the third card", {"tap RelicLootViewerWindow/Button_Next", "tap RelicLootViewerWindow/Button_Next"},
         "RelicLootStatus", {"RelicLootViewerWindow"}, {"犀角雕杯"}, {}},
        {"skip at the third", {"tap RelicLootViewerWindow/Button_Skip"}, "ExcavateLootStatus",
         {"ExcavateLootDisplayWindow"},
         {"青花缠枝莲纹梅瓶", "竹雕笔筒", "犀角雕杯", "青铜爵", "山水图卷", "墨竹图", "铜镜", "白釉执壶", "鎏金铜佛像",
          "山水图卷"},
         {}, true},
        {"back to the ruins", {"tap ExcavateLootDisplayWindow/Button_Close"}, "RuinsStatus",
         {"RuinsWindow", "MajorTopWindow", "MajorBottomWindow"}, {"1590", "54"}, {}},
        {"the storage room", {tabs + "Toggle_Storege"}, "StorageRoomStatus", {"StorageRoomWindow"},
         {"收集进度12/18", "4/2", "铜镜"}, {}},
        {"a relic to promote", {"tap StorageRoomWindow/StorageRoom/Content/RelicItem[0]/Relic0/Button_Promote"},
         "StorageRoomStatus", {"StorageRoomWindow", "RelicPromoteWindow"}, {"山水图卷", "10", "20", "升星"}, {}},
        {"promote it", {"tap RelicPromoteWindow/Button_Promote"}, "StorageRoomStatus",
         {"StorageRoomWindow", "PromoteSucceedWindow"}, {"升星成功", "64"}, {"cPromoteRelic 4401"}},
        {"close the promotion popup", {"tap PromoteSucceedWindow/root/Button_Close"}, "StorageRoomStatus",
         {"StorageRoomWindow"}, {}, {}},
        {"the tasks", {tabs + "Toggle_Task"}, "TaskStatus", {"TaskWindow", "MajorTopWindow", "MajorBottomWindow"},
         {"主线任务", "累计发掘20次", "20/20", "每日任务", "观看3次广告", "0/3", "登录游戏"}, {}},
        {"collect a task reward", {"tap TaskWindow/TaskList/Content/TaskItem[1]/Layout_Task_Cell/Button_Loot"},
         "TaskStatus", {"TaskWindow"}, {"2590"}, {"cTaskLoot 101"}},
        {"start the advert task", {"tap TaskWindow/TaskList/Content/TaskItem[4]/Layout_Task_Cell/Button_Do"},
         "TaskStatus", {"TaskWindow"}, {"1/3", "累计发掘100次"}, {"cRewardAdCompleted"}},
        {"the mail", {tabs + "Toggle_Hall", "tap MajorGameWindow/Button_Info"}, "GameStatus",
         {"MajorGameWindow", "MailWindow"}, {"感谢信", "300", "一键领取"}, {}},
        {"read a mail", {"tap MailWindow/MailList/Content/MailItem/Button_Open"}, "GameStatus",
         {"MailWindow", "MailInfoWindow"}, {"感谢信", "感谢您对本馆的支持，请收下这份礼物。", "300", "2"}, {}},
        {"collect all attachments", {"tap MailInfoWindow/Button_Close", "tap MailWindow/Button_Loot_All"}, "GameStatus",
         {"MailWindow"}, {"2890"}, {"cMailAttachmentLoot -9"}},
        {"back to the hall", {"tap MailWindow/Button_Close"}, "GameStatus",
         {"MajorGameWindow", "MajorTopWindow", "MajorBottomWindow"}, {"2890"}, {}},
    };
    for (const auto& s : road) {
        Play(s);
        // A command that fails in Play returns from Play only, so the loop has to stop here; later
        // steps would act on a screen that was never reached. Failed expectations do not stop the
        // road.
        if (HasFatalFailure()) return;
    }
    // The collected mail can no longer be collected, and the road never hit a wall.
    EXPECT_EQ(m_session->Execute("tap MajorGameWindow/Button_Info"), PlaySession::Outcome::Ok);
    const std::string mail = ScreenText::PrintWindow("MailWindow");
    // The two spaces after the name keep Button_Loot_All from matching. Finding the text means
    // that the button is still shown but cannot be pressed.
    EXPECT_NE(mail.find("Button_Loot  [button, not interactable"), std::string::npos) << mail;
    // The session was given m_err as its error stream, so a fault reported with this prefix at any
    // step would still be in it.
    EXPECT_EQ(m_err.str().find("museum:"), std::string::npos) << m_err.str();
}
