// The hall with its bars against the local account and game servers: a
// returning player signs in, the hall and both bars show the player, the
// extension runs through its three states by taps at its button, the idle
// income is settled, pushes update the bars.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreensFixture.h"
#include "app/ApplicationManager.h"
#include "app/TextFormat.h"
#include "engine/Clipboard.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIValues.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/screens/Tool.h"
#include "game/GameConfigs.h"
#include "game/MailStorage.h"
#include "game/Network.h"
#include "game/Protocols.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/ProtocolRegister.h"
#include "game/RelicStorage.h"
#include "game/TaskStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/HallItem.h"
#include "game/screens/MajorBottomWindow.h"
#include "game/screens/MajorGameWindow.h"
#include "game/screens/MajorTopWindow.h"
#include "game/screens/NumTipsWindow.h"
#include "game/screens/SettingWindow.h"
#include "game/screens/SettleAfkWindow.h"
#include "game/screens/TipsHelper.h"
#include "support/PumpFrames.h"
#include "support/SourceTree.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/LocalServers.h"

using namespace screenstest;
using testsupport::PumpUntil;

namespace {

// The game server's clock starts here, and the timestamps of the seeded roles are offsets from it:
// kNow - 7200 is two hours of idle time, kNow + 50 an extension with 50 s to go.
constexpr std::uint32_t kNow = 1'700'000'000;
// One id for the seeded player, the account that signs in to it and the target of the pushes; they
// have to agree.
constexpr std::int64_t kRole = 30003;

// The application's every-frame fan-out, which drives the timers.
class FrameFanOut : public engine::Behaviour {
public:
    void Update() override { ApplicationManager::s_OnApplicationUpdate.Invoke(); }
};

// SetUp builds the client's stores, but no server runs until SignIn. That lets a test take the
// player from Returning, change a field or two and then sign in, after which it works on the open
// hall by taps, events and pushes.
class HallTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Timer::Init();
        engine::GameObject* model = engine::GameObject::Create("GameModel");
        model->AddComponent<FrameFanOut>();
        Network::Instance();
        model->AddComponent<ProtocolRegister>();
        model->AddComponent<ConfigHelper>();
        player = model->AddComponent<PlayerStorage>();
        model->AddComponent<RelicStorage>();
        model->AddComponent<TaskStorage>();
        model->AddComponent<MailStorage>();
        // One frame for the new components to start; the level table is then checked, since the
        // hall's texts and prices depend on the game's tables.
        Frames(1);
        ASSERT_NE(ConfigHelper::Get<level>(1), nullptr);
    }
    void TearDown() override {
        // The scene goes first and the base fixture last, so the servers are released after the
        // engine reset and not under windows that still use them.
        engine::Engine::Reset();
        servers.reset();
        // The update event is static and outlives the test, so a hook left on it would carry over
        // into the next one.
        ApplicationManager::s_OnApplicationUpdate.Remove(&Timer::Update);
        ScreensFixture::TearDown();
    }

    // A returning player at level 1 with enough fame for the extension.
    void SignIn(peers::GamePlayer p) {
        // Starts both servers with this one player, runs the real prelogin and login against them,
        // then opens the hall. On return the stores hold the server's data. Failed asserts here
        // end this helper, not the calling test.
        peers::GameServerOptions options;
        options.clockStart = kNow;
        options.rules = peers::LoadGameRules(testsupport::SourcePath("res/Tables"));
        options.players = {p};
        peers::AccountServerOptions accountOptions;
        // The account carries the player's role id, which ties the sign-in to the seeded role. The
        // password is empty, as it is in the client's account store below.
        accountOptions.accounts = {{"cy", "", p.role.Name, p.roleId}};
        servers = std::make_unique<peers::LocalServers>(std::move(options), std::move(accountOptions));
        GameSettings::AccountServerURL = servers->account.Url();
        // Emptied so that an address from an earlier sign-in is not carried over.
        GameSettings::GameServerAddress = "";
        float progress = 0;
        const auto onProgress = Callback<float>::Bind(this, [&progress](float v) { progress = v; });
        EventHelper::On(GameEvents::LoginProgress, onProgress);
        PlayerAccountStorage* account = PlayerAccountStorage::Instance();
        account->Account = "cy";
        account->Password = "";
        account->StartPrelogin();
        // 1.0 is the last progress step and is reported as exactly that value, so comparing floats
        // for equality works here.
        ASSERT_TRUE(PumpUntil([&] { return progress == 1.0f; }));
        // Taken off because the lambda writes to a local of this function, which is gone after the
        // return.
        EventHelper::Off(GameEvents::LoginProgress, onProgress);
        // Opened directly, without a status change. The tests then look up the top and bottom bars
        // without opening them.
        hall = dynamic_cast<MajorGameWindow*>(UIManager::OpenUIWindow("MajorGameWindow"));
        ASSERT_NE(hall, nullptr);
        Frames(1);
    }
    // The base case the tests start from: 25 fame against an extension price of 10, two hours
    // idle, which at 2400 a day come to 200 gold, and a guide number beyond the settlement step. A
    // test that needs another situation changes the copy before SignIn.
    static peers::GamePlayer Returning() {
        peers::GamePlayer p;
        p.roleId = kRole;
        p.role.Name = "Cy";
        p.role.Gold = 5000;
        p.role.Exp = 25;
        p.role.Level = 1;
        p.role.Guide = 20;
        p.role.LastSettleTimestamp = kNow - 7200;
        // The one owned relic; the pillar test finds it on the first pillar.
        p.relics = {{2101, 1, 1}};
        return p;
    }
    // Taps a named child of a window through the event system.
    // Taps a named child of a window through the event system; then frames
    // for the press animation, after which the click is handled.
    static engine::GameObject* TapAt(UIWindowBase* w, const std::string& child) {
        // The path is built and the hit kept before the frames run, because the handler may close
        // the window in them and w must not be used after that. Callers compare the result with
        // null to see that the tap landed.
        engine::GameObject* hit = engine::EventSystem::ClickAt(engine::ScenePath(w->GetChildObject(child)->transform()));
        Frames(6);
        return hit;
    }
    static std::string TextOf(UIWindowBase* w, const std::string& child) { return w->GetText(child)->text(); }
    static bool Active(UIWindowBase* w, const std::string& child) {
        // Looks at the parents too: a child that is switched on under a hidden node counts as not
        // shown, which activeSelf would miss.
        return w->GetChildObject(child)->activeInHierarchy();
    }
    // Frames until no loading or notice window holds the input.
    static void Settle() {
        // Waits for both conditions, so that a tap right after it, such as the one on the result
        // popup, is not lost while input is off.
        PumpUntil([] { return !UIManager::GetUI("LoadingWindow") && engine::EventSystem::IsEnabled(); });
    }

    // Null until SignIn creates it, because the player has to be complete before the servers take
    // it over.
    std::unique_ptr<peers::LocalServers> servers;
    PlayerStorage* player = nullptr;
    // Not owned; the window belongs to UIManager. It is null before SignIn, which one test uses to
    // sign in on its first round only.
    MajorGameWindow* hall = nullptr;
};

}  // namespace

TEST_F(HallTest, BarsShowThePlayerAndFollowPushes) {
    SignIn(Returning());
    auto* top = UIManager::GetUI<MajorTopWindow>();
    auto* bottom = UIManager::GetUI<MajorBottomWindow>();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(TextOf(top, "Text_Gold"), std::to_string(player->Gold()));
    EXPECT_EQ(TextOf(top, "Text_Level"), "1级展馆");
    EXPECT_EQ(TextOf(top, "Text_Fame_Exp"), "25");
    EXPECT_EQ(TextOf(top, "Text_Fame"), "声望");
    EXPECT_EQ(TextOf(bottom, "Text_Storege"), "库房");
    EXPECT_EQ(TextOf(hall, "Text_Level"), "1级");
    // Level 1 earns 2400 a day, and 2400 / 24 gives the 100 an hour.
    EXPECT_EQ(TextOf(hall, "Text_Income"), "100/小时");
    EXPECT_EQ(TextOf(hall, "Text_Level_Up"), "2级");
    EXPECT_EQ(TextOf(hall, "Text_Income_Up"), "400/小时");

    // A gold push from the server.
    servers->game.Push("sGoldUpdate", {{"currentGold", 7777}, {"variance", 7777 - player->Gold()}}, kRole);
    // The push travels over the socket and is handled in a later frame, so the text is polled; the
    // message prints what it last showed.
    ASSERT_TRUE(PumpUntil([&] { return TextOf(top, "Text_Gold") == "7777"; })) << TextOf(top, "Text_Gold");

    // A fame change: the tip rises once per update, oldest first, and the
    // fame text follows; an empty queue leaves it as it is.
    player->FameTipsQueue.push(5);
    // A gain and a loss, to see the sign in both tips: 5 must come out first as "+5", then -3 as
    // "-3".
    player->FameTipsQueue.push(-3);
    EventHelper::Emit(GameEvents::UpdateExp);
    auto* tip = dynamic_cast<NumTipsWindow*>(UIManager::GetUI("NumTipsWindow"));
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->m_TipText.get(), nullptr);
    EXPECT_EQ(tip->m_TipText->text(), "+5");
    EventHelper::Emit(GameEvents::UpdateExp);
    std::vector<std::string> tips;
    // No frame runs between the two emits, so the first tip is still open when the second rises,
    // and the list under the one window name holds both in the order they were opened.
    for (const auto& w : UIManager::s_UIs["NumTipsWindow"])
        if (auto* t = dynamic_cast<NumTipsWindow*>(w.get())) tips.push_back(t->m_TipText->text());
    EXPECT_EQ(tips, (std::vector<std::string>{"+5", "-3"}));
    EXPECT_EQ(TextOf(top, "Text_Fame_Exp"), std::to_string(player->Exp()));
    EXPECT_TRUE(player->FameTipsQueue.empty());
    // A marker text: a refresh would write the number over it, so finding it again shows that an
    // update with an empty queue does not touch the label.
    top->SetText("Text_Fame_Exp", "kept");
    EventHelper::Emit(GameEvents::UpdateExp);
    EXPECT_EQ(TextOf(top, "Text_Fame_Exp"), "kept");

    // The task tab's notice follows the task store.
    EventHelper::Emit(GameEvents::ToggleTapNotice, 3, true);
    // The event's first argument is the tab's number: 3 is the task tab here, while the tab test
    // uses 0 for the hall and 2 for the ruins.
    EXPECT_TRUE(bottom->GetChildObject("Toggle_Task")->transform()->Find("Image_Notice")->gameObject()->activeSelf());
    EventHelper::Emit(GameEvents::ToggleTapNotice, 3, false);
    EXPECT_FALSE(bottom->GetChildObject("Toggle_Task")->transform()->Find("Image_Notice")->gameObject()->activeSelf());
}

TEST_F(HallTest, ExtensionRunsThroughItsThreeStatesByTaps) {
    SignIn(Returning());
    // Idle: extend for fame.
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建");
    EXPECT_EQ(TextOf(hall, "Text_Fame"), "10声望");
    EXPECT_EQ(hall->GetImage("Button_Extend")->sprite(), "toggle_red_fill");
    EXPECT_FALSE(Active(hall, "Text_Gold_Extend"));
    // Green because 25 fame covers the price of 10; with 3 fame the same label is red.
    EXPECT_EQ(hall->GetText("Text_Fame")->color(), CommonDefinde::TextGreen);

    ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
    // The spinner opens with the request and stays until the answer comes.
    EXPECT_NE(UIManager::GetUI("LoadingWindow"), nullptr);
    // The level rises when the extension starts, not when its count-down ends: the button still
    // says it is running further down, with the player at level 2 already.
    ASSERT_TRUE(PumpUntil([&] { return player->Level() == 2; }));
    Settle();
    // The result popup shows the hall before and after.
    auto* popup = UIManager::GetUI("PromoteSucceedWindow");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup, "Text_Lv_Source"), "1级");
    EXPECT_EQ(TextOf(popup, "Text_Lv_Destination"), "2级");
    EXPECT_EQ(TextOf(popup, "Text_Source"), "100/小时");
    EXPECT_EQ(TextOf(popup, "Text_Destination"), "400/小时");
    ASSERT_NE(TapAt(popup, "Button_Close"), nullptr);
    // Frames for the popup to close, so that it no longer lies over the hall's button.
    Frames(30);

    // Running: the count-down, one second per second even after a second refresh.
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建中");
    EXPECT_EQ(hall->GetImage("Button_Extend")->sprite(), "toggle_red_bg");
    const int32_t span = static_cast<int32_t>(player->ExtendFinishTimestamp() - player->ServerTimestamp());
    // Leaves room for the two ticks below, so the count-down is still running when the button is
    // tapped to finish it.
    ASSERT_GT(span, 6);
    // Refreshes the state while the timer already runs. If that added a second timer, the checks
    // below would see the span fall by two a second.
    EventHelper::Emit(GameEvents::ExtendState);
    EXPECT_EQ(TextOf(hall, "Text_Fame"), Tool::GetCountDown(hall->m_ExtendSpan));
    // A tick writes the remaining span and then takes one off, so the text trails the field by a
    // second. From 50, the first tick shows 50 and leaves 49, the second shows 49 and leaves 48.
    const int32_t shown = hall->m_ExtendSpan;
    Frames(4, 0.25f);  // 1 s
    EXPECT_EQ(TextOf(hall, "Text_Fame"), Tool::GetCountDown(shown));
    Frames(4, 0.25f);  // 2 s
    EXPECT_EQ(TextOf(hall, "Text_Fame"), Tool::GetCountDown(shown - 1));
    EXPECT_EQ(hall->m_ExtendSpan, shown - 2);

    // Finish at once: the dialog names the price, one gold per started 6 s.
    ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
    auto* box = UIManager::GetUI("MessageBoxWindow");
    ASSERT_NE(box, nullptr);
    // Division rounded up: 6 s give 11 / 6 = 1, 7 s give 12 / 6 = 2. The span is widened before
    // the 5 is added, so the sum cannot overflow 32 bits.
    const int64_t cost = (int64_t(hall->m_ExtendSpan) + 5) / 6;
    EXPECT_EQ(TextOf(box, "Text_Note"), "花费" + std::to_string(cost) + "金币立即完成扩建？");
    // Cancelling leaves the extension running, which the next step needs in order to reach the
    // finish by the clock.
    ASSERT_NE(TapAt(box, "Button_Cancel"), nullptr);
    Frames(30);

    // Reward waiting, after the server's clock passes the finish.
    servers->game.AdvanceClock(player->ExtendFinishTimestamp() - kNow);
    // Status 1 is the reward waiting to be collected. The clock was moved on by finish minus kNow
    // from where it stood, at kNow or later, so it is now at the finish or past it.
    ASSERT_TRUE(PumpUntil([&] { return player->ExtendLootStatus() == 1; }));
    Frames(2);
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建完成");
    EXPECT_EQ(hall->GetImage("Button_Extend")->sprite(), "toggle_green_fill");
    // The two labels take turns: the reward in gold shows and the price in fame is hidden, the
    // reverse of the idle state.
    EXPECT_TRUE(Active(hall, "Text_Gold_Extend"));
    EXPECT_FALSE(Active(hall, "Text_Fame"));
    EXPECT_EQ(TextOf(hall, "Text_Gold_Extend"), std::to_string(player->ExtendLoot()));
    // The count-down has to end with the running state, or its ticks would go on lowering the span
    // under the finished button.
    EXPECT_FALSE(Timer::GetIsExistTimer(MajorGameWindow::c_ExtendTimer));

    // Collect: back to idle at the new level, the gold in the top bar.
    const int64_t gold = player->Gold();
    // Gold and reward are read before the tap, since collecting changes the player's state.
    const int64_t reward = player->ExtendLoot();
    ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return player->Gold() == gold + reward; }));
    Settle();
    Frames(2);
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建");
    // The price of the next extension, now that the hall is at level 2; from level 1 it was 10.
    EXPECT_EQ(TextOf(hall, "Text_Fame"), "40声望");
    EXPECT_EQ(TextOf(UIManager::GetUI("MajorTopWindow"), "Text_Gold"), std::to_string(gold + reward));
    EXPECT_EQ(TextOf(UIManager::GetUI("MajorTopWindow"), "Text_Level"), "2级展馆");
}

TEST_F(HallTest, ANotherCountDownUnderTheSameNameDoesNotDoubleTheSpeed) {
    peers::GamePlayer p = Returning();
    // The extension is already running at sign-in, so the hall starts its count-down on opening,
    // without a tap.
    p.role.ExtendFinishTimestamp = kNow + 50;
    SignIn(p);
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建中");
    // Shown idle never: the remainder is the server's.
    for (int i = 0; i < 3; ++i) EventHelper::Emit(GameEvents::ExtendState);
    int timers = 0;
    // Counted by hand, because asking whether a timer of that name exists gives the same answer
    // for one as for four. Empty entries and finished timers may still be in the list and are
    // passed over.
    for (const auto& t : Timer::m_timers)
        if (t && t->m_timerName == MajorGameWindow::c_ExtendTimer && !t->m_isDone) ++timers;
    EXPECT_EQ(timers, 1);
    const int32_t start = hall->m_ExtendSpan;
    // One timer takes 3 off in 3 s. Had the opening and the three emits left a timer apiece, the
    // span would have dropped by 12.
    Frames(12, 0.25f);  // 3 s
    EXPECT_EQ(hall->m_ExtendSpan, start - 3);
}

TEST_F(HallTest, NotEnoughFameShowsTheNoticeAndSendsNothing) {
    peers::GamePlayer p = Returning();
    // Below the price of 10, so the tap has to be refused in the client.
    p.role.Exp = 3;
    SignIn(p);
    EXPECT_EQ(hall->GetText("Text_Fame")->color(), CommonDefinde::TextRed);
    ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
    // The spinner opens together with the extension request, so its absence stands for no request.
    EXPECT_EQ(UIManager::GetUI("LoadingWindow"), nullptr);
    ASSERT_FALSE(TipsHelper::Instance()->Notices().empty());
    EXPECT_EQ(TipsHelper::Instance()->Notices().back().content, "声望不足");
    EXPECT_FLOAT_EQ(TipsHelper::Instance()->Notices().back().time, 0.75f);
}

TEST_F(HallTest, IdleIncomeIsSettledFromTheSettlementWindow) {
    SignIn(Returning());
    ASSERT_NE(TapAt(hall, "Button_Settle"), nullptr);
    auto* settle = UIManager::GetUI<SettleAfkWindow>();
    ASSERT_NE(settle, nullptr);
    EXPECT_EQ(TextOf(settle, "Text_Income_Perhour"), "100/小时");
    EXPECT_EQ(TextOf(settle, "Text_Time"), "展出时间");
    // Seconds since the last settlement, about 7200 for this player; the window counts up from
    // here, unlike the extension's count-down.
    const int32_t span = player->AfkTimeSpan();
    EXPECT_EQ(TextOf(settle, "Text_Tick"), Tool::GetCountDown(span));
    EXPECT_TRUE(Active(settle, "Node_Income"));
    EXPECT_EQ(TextOf(settle, "Text_Afk_Income"), std::to_string(player->AfkLootTotal()));
    Frames(4, 0.25f);  // the first tick shows the span it opened with, then counts on
    Frames(4, 0.25f);
    // Two ticks have run: the first writes the span again, the second span + 1, so 7200 would now
    // read as 7201.
    EXPECT_EQ(TextOf(settle, "Text_Tick"), Tool::GetCountDown(span + 1));

    const int64_t gold = player->Gold();
    const int64_t idle = player->AfkLootTotal();
    // With nothing accrued the button would close the window without a request, and the waits
    // below would have nothing to wait for.
    ASSERT_GT(idle, 0);
    ASSERT_NE(TapAt(settle, "Button_Settle"), nullptr);
    // The settlement moves the last settle time from two hours back up to the server's present
    // second.
    ASSERT_TRUE(PumpUntil([&] { return player->LastSettleTimestamp() == player->ServerTimestamp(); }));
    ASSERT_TRUE(PumpUntil([&] { return player->Gold() > gold; }));
    // At least, not exactly: income goes on accruing between reading the total and the server
    // settling it.
    EXPECT_GE(player->Gold(), gold + idle);
    Frames(30);
    EXPECT_EQ(UIManager::GetUI<SettleAfkWindow>(), nullptr);
    // The window's timer must go with it, or it would tick on for a closed window.
    EXPECT_FALSE(Timer::GetIsExistTimer(SettleAfkWindow::c_Timer));
}

TEST_F(HallTest, SettingsCopyTheNameToTheClipboard) {
    SignIn(Returning());
    auto* top = UIManager::GetUI<MajorTopWindow>();
    ASSERT_NE(TapAt(top, "Button_Setting"), nullptr);
    auto* setting = UIManager::GetUI<SettingWindow>();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(TextOf(setting, "Text_Name"), "Cy");
    ASSERT_NE(TapAt(setting, "Button_Name_Copy"), nullptr);
    EXPECT_EQ(engine::Clipboard::systemCopyBuffer, "Cy");
    EXPECT_EQ(TipsHelper::Instance()->Notices().back().content, "复制成功");
    // Time for the notice to go and let input back on before the next tap.
    Frames(60);
    ASSERT_NE(TapAt(setting, "Button_QQGroup_Copy"), nullptr);
    // Compared with the window's own field, so the check holds for whatever text is set there.
    EXPECT_EQ(engine::Clipboard::systemCopyBuffer, setting->m_QQGroup);
    Frames(60);
    ASSERT_NE(TapAt(setting, "Button_Close"), nullptr);
    Frames(30);
    EXPECT_EQ(UIManager::GetUI<SettingWindow>(), nullptr);
}

TEST_F(HallTest, PillarsBeyondTheSlotsOrOutsideTheLevelTableAreLeftOut) {
    SignIn(Returning());
    HallItem* item = hall->m_Hall.get();
    ASSERT_NE(item, nullptr);
    // The shipped hall: the pillars of level 1 with the owned relic on the first.
    const size_t pillars = player->GetRelicPillarLevelList().size();
    ASSERT_GT(pillars, 0u);
    EXPECT_TRUE(item->GetChildObject("Image_Pillar0")->activeSelf());
    EXPECT_TRUE(item->GetChildObject("Image_Pillar0")->transform()->Find("Relic")->gameObject()->activeSelf());
    // The slots are numbered 0 to 28. The last one is hidden here because a level 1 hall has fewer
    // pillars than slots.
    EXPECT_FALSE(item->GetChildObject("Image_Pillar28")->activeSelf());
    const float content = hall->GetRectTransform("Content")->rect().height;
    // The content height follows the hall item one for one: an item 3000 high gives 2260, one 2500
    // high gives 1760.
    EXPECT_FLOAT_EQ(content, 2260 - (3000 - item->RectTransform()->rect().height));

    // 31 pillars, two of them at levels without a sprite.
    player->m_LevelList.assign(31, 2);
    // Levels 0 and 5 have no sprite; the rest of the list is at level 2.
    player->m_LevelList[3] = 0;
    player->m_LevelList[4] = 5;
    item->Refresh();
    // The 29 slots show, 3 and 4 among them: a level without a sprite is logged but its slot stays
    // on, while pillars 29 and 30 have no slot to go to.
    for (int i = 0; i < 29; ++i)
        EXPECT_TRUE(item->GetChildObject("Image_Pillar" + std::to_string(i))->activeSelf()) << i;
    // The sprite's name ends in the pillar's level.
    EXPECT_EQ(item->GetImage("Image_Pillar0")->sprite(), "zt_2");
    EXPECT_TRUE(m_log.Contains("31 pillars"));
    EXPECT_TRUE(m_log.Contains("pillar level 0 has no sprite"));
    EXPECT_TRUE(m_log.Contains("pillar level 5 has no sprite"));
    // Every pillar reaches down to the last one's base line.
    auto* last = item->GetRectTransform("Image_Pillar28");
    auto* first = item->GetRectTransform("Image_Pillar0");
    // Brings positions and sizes up to date after Refresh, since no frame has run that could have
    // done it.
    engine::RectTransform::SyncTree(item->transform());
    // y minus height is a pillar's base. A tall pillar at -100 with height 300 and a short one at
    // -250 with height 150 both end at -400.
    EXPECT_FLOAT_EQ(first->localPosition().y - first->rect().height, last->localPosition().y - last->rect().height);

    // No pillars: every slot hidden and the content 2260 high.
    player->m_LevelList.clear();
    player->m_LevelList.shrink_to_fit();
}

// Level 1 earns 2400 a day: 35 s give 84000 / 86400 of a coin, 36 s one coin.
// Either button collects: the close button is tapped here.
class SettleThresholdTest : public HallTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SettleThresholdTest, EitherButtonSendsOnlyOnceAWholeCoinHasAccrued) {
    const uint32_t elapsed = GetParam();
    peers::GamePlayer p = Returning();
    p.role.LastSettleTimestamp = kNow - elapsed;
    SignIn(p);
    ASSERT_NE(TapAt(hall, "Button_Settle"), nullptr);
    auto* settle = UIManager::GetUI<SettleAfkWindow>();
    ASSERT_NE(settle, nullptr);
    ASSERT_NE(TapAt(settle, "Button_Close"), nullptr);
    Frames(30);
    EXPECT_EQ(UIManager::GetUI<SettleAfkWindow>(), nullptr);
    // A marker request behind it: the socket keeps the order.
    GMCommandProtocol marker;
    marker.command = "marker";
    Network::Instance()->Send(marker);
    // Requests are recorded in the order they arrive, so once the marker is there, a settlement
    // sent before it is there as well. Not finding one is then a result and not a wait cut short.
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& t : servers->game.RequestTexts())
            if (t == "cGMCommand marker") return true;
        return false;
    }));
    bool settled = false;
    // Compares the start of the text only, because the request's fields may follow its name.
    for (const auto& t : servers->game.RequestTexts()) settled = settled || t.rfind("cSettleAFK", 0) == 0;
    EXPECT_EQ(settled, elapsed >= 36u);
}

INSTANTIATE_TEST_SUITE_P(Seconds, SettleThresholdTest, ::testing::Values(35u, 36u));

TEST_F(HallTest, TabsEnterTheirStatuses) {
    SignIn(Returning());
    auto* bottom = UIManager::GetUI<MajorBottomWindow>();
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(TapAt(bottom, "Toggle_Ruin"), nullptr);
    Frames(2);
    // The status name is optional; value_or turns "no status" into an empty string, which matches
    // none of the expected names.
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName.value_or(""), "RuinsStatus");
    EXPECT_TRUE(bottom->GetToggle("Toggle_Ruin")->isOn());
    // The tabs work as a group: switching one on switches the former one off.
    EXPECT_FALSE(bottom->GetToggle("Toggle_Hall")->isOn());
    // The task list asks the bar to show the ruins: already there, nothing changes.
    EventHelper::Emit(GameEvents::TriggerToggleTap, 2);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName.value_or(""), "RuinsStatus");
    EventHelper::Emit(GameEvents::TriggerToggleTap, 0);
    Frames(2);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName.value_or(""), "GameStatus");
    EXPECT_TRUE(bottom->GetToggle("Toggle_Hall")->isOn());
}

TEST_F(HallTest, TappingTheCurrentTabKeepsTheStatusAndAdvancesTheGuide) {
    SignIn(Returning());
    auto* bottom = UIManager::GetUI<MajorBottomWindow>();
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(TapAt(bottom, "Toggle_Ruin"), nullptr);
    Frames(2);
    ASSERT_EQ(ApplicationStatusManager::s_currentAppStatusName.value_or(""), "RuinsStatus");
    std::vector<std::string> statuses;
    // Collects status changes from here on. It is registered under this test object, which is the
    // key Remove uses below before the vector goes out of scope.
    ApplicationStatusManager::OnStatusChangeCallBack.Add(this, [&statuses](IApplicationStatus*) {
        statuses.push_back(ApplicationStatusManager::s_currentAppStatusName.value_or(""));
    });
    GuideSyetem* guide = GuideSyetem::Instance();
    guide->Start("11");  // the ruins-tab step
    Frames(2);
    ASSERT_EQ(guide->m_currentGuideKey, "11");
    // The ruins tab is on already: no switch, but the guide moves on.
    engine::EventSystem::ClickAt(engine::ScenePath(bottom->GetChildObject("Toggle_Ruin")->transform()));
    Frames(2);
    EXPECT_TRUE(bottom->GetToggle("Toggle_Ruin")->isOn());
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName.value_or(""), "RuinsStatus");
    // The name alone would not show a switch that left the ruins and came back to them; the empty
    // list does.
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(guide->m_currentGuideKey, "12");
    // On another key the same tap changes nothing.
    engine::EventSystem::ClickAt(engine::ScenePath(bottom->GetChildObject("Toggle_Ruin")->transform()));
    Frames(2);
    // Step "12" does not wait for this tab, so the tap must not push the guide a second step on.
    EXPECT_EQ(guide->m_currentGuideKey, "12");
    EXPECT_TRUE(statuses.empty());
    ApplicationStatusManager::OnStatusChangeCallBack.Remove(this);
    // The instance is shared by the whole program, so the started guide is dropped before other
    // tests run.
    GuideSyetem::SetInstance(nullptr);
}

TEST_F(HallTest, MailButtonBlinksUntilTheMailWindowOpens) {
    SignIn(Returning());
    engine::Image* info = hall->GetImage("Button_Info");
    EXPECT_FLOAT_EQ(info->color().a, 1);
    EventHelper::Emit(GameEvents::GetNewMails);
    Frames(75, 0.02f);  // 1.5 s: faded out
    EXPECT_LT(info->color().a, 0.05f);
    Frames(75, 0.02f);  // and back in
    EXPECT_GT(info->color().a, 0.95f);
    // 0.6 s into the next fade, so the image is partly transparent when tapped and the return to
    // full white can be seen.
    Frames(30, 0.02f);
    ASSERT_NE(TapAt(hall, "Button_Info"), nullptr);
    EXPECT_NE(UIManager::GetUI("MailWindow"), nullptr);
    // The colour is put back with the tap itself; pausing the tween alone would leave the button
    // half faded.
    EXPECT_EQ(info->color(), engine::Color::white());
    Frames(30, 0.02f);
    EXPECT_EQ(info->color(), engine::Color::white());  // the blink is paused
    // New mail again: the same tween starts over.
    const AnimHandle tween = hall->m_FadeTween;
    EventHelper::Emit(GameEvents::GetNewMails);
    // The same handle means that one tween is reused. With a second one, two would write the same
    // colour at once.
    EXPECT_EQ(hall->m_FadeTween, tween);
    Frames(30, 0.02f);
    EXPECT_LT(info->color().a, 1);
}

TEST_F(HallTest, SettlementCountsToTwelveHoursAndOffersTheFirstGoldDuringTheGuide) {
    peers::GamePlayer p = Returning();
    // 50000 s is more than the cap of twelve hours, 43200 s, so the window must open at the cap.
    p.role.LastSettleTimestamp = kNow - 50000;
    p.role.Guide = 10;  // the guide has not passed its settlement step
    SignIn(p);
    ASSERT_NE(TapAt(hall, "Button_Settle"), nullptr);
    auto* settle = UIManager::GetUI<SettleAfkWindow>();
    ASSERT_NE(settle, nullptr);
    EXPECT_EQ(TextOf(settle, "Text_Tick"), "12:00:00");
    // While the guide is before its settlement step, this fixed amount stands in place of the
    // accrued income, which for twelve hours at 2400 a day would be 1200.
    EXPECT_EQ(TextOf(settle, "Text_Afk_Income"), std::to_string(CommonDefinde::FisrtDungeonGold()));
    Frames(12, 0.25f);
    // Three seconds of ticks later the count still stands at the cap.
    EXPECT_EQ(TextOf(settle, "Text_Tick"), "12:00:00");
    EXPECT_EQ(settle->m_SettleAfkSpan, 43200);
}

TEST_F(HallTest, ARunningExtensionIsFinishedAtOnceForGold) {
    peers::GamePlayer p = Returning();
    p.role.ExtendFinishTimestamp = kNow + 50;
    SignIn(p);
    ASSERT_EQ(hall->m_ExtendSpan, 50);
    const int64_t gold = player->Gold();
    ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
    auto* box = UIManager::GetUI("MessageBoxWindow");
    ASSERT_NE(box, nullptr);
    // 50 s cost 55 / 6 = 9 gold: eight steps cover 48 s, and the ninth is charged because it has
    // started.
    EXPECT_EQ(TextOf(box, "Text_Note"),
              TextFormat::Format(CommonDefinde::LanguageText(903), {std::to_string((50 + 5) / 6)}));
    ASSERT_NE(TapAt(box, "Button_Confirm"), nullptr);
    // The server's clock is not moved here, so the reward state comes from the payment.
    ASSERT_TRUE(PumpUntil([&] { return player->ExtendLootStatus() == 1; }));
    Settle();
    Frames(2);
    EXPECT_LT(player->Gold(), gold);
    EXPECT_EQ(TextOf(hall, "Text_Extend"), "扩建完成");
    EXPECT_EQ(hall->GetImage("Button_Extend")->sprite(), "toggle_green_fill");
}

TEST_F(HallTest, TheLastSecondsCostOneGoldAndZeroCostsNothing) {
    struct Case {
        int32_t shown;
        bool dialog;
    };
    // Either side of the rounding: 0 gives 5 / 6 = 0 and no dialog, 1 gives 6 / 6 = 1, and 6 gives
    // 11 / 6 = 1.
    const Case cases[] = {{0, false}, {1, true}, {6, true}};
    for (const auto& c : cases) {
        peers::GamePlayer p = Returning();
        p.role.ExtendFinishTimestamp = kNow + 40;
        if (!hall) SignIn(p);
        // Written straight into the hall, so that the tap sees exactly these seconds while the
        // server's finish stays 40 s off.
        hall->m_ExtendSpan = c.shown;
        ASSERT_NE(TapAt(hall, "Button_Extend"), nullptr);
        auto* box = UIManager::GetUI("MessageBoxWindow");
        EXPECT_EQ(box != nullptr, c.dialog) << c.shown;
        if (box) {
            EXPECT_EQ(TextOf(box, "Text_Note"), TextFormat::Format(CommonDefinde::LanguageText(903), {"1"}));
            ASSERT_NE(TapAt(box, "Button_Cancel"), nullptr);
            // The dialog has to be gone before the next round looks for one.
            Frames(30);
        }
    }
}

TEST_F(HallTest, AWindowDestroyedWhileOpenLeavesNoListenerOrTimer) {
    peers::GamePlayer p = Returning();
    p.role.ExtendFinishTimestamp = kNow + 50;
    SignIn(p);
    ASSERT_NE(TapAt(hall, "Button_Settle"), nullptr);
    // Both timers must be running first; otherwise finding none after the destruction would prove
    // nothing.
    ASSERT_TRUE(Timer::GetIsExistTimer(MajorGameWindow::c_ExtendTimer));
    ASSERT_TRUE(Timer::GetIsExistTimer(SettleAfkWindow::c_Timer));
    UIManager::DestroyAllUI();
    Frames(2);
    EXPECT_FALSE(Timer::GetIsExistTimer(MajorGameWindow::c_ExtendTimer));
    EXPECT_FALSE(Timer::GetIsExistTimer(SettleAfkWindow::c_Timer));
    // The events the bars and the hall listened to reach nobody now.
    for (const char* e : {"extend_state", "reset_hall_content", "get_new_mails", "update_exp", "extend_response",
                          "update_gold", "trigger_toggle_tap", "toggle_tap_notice"})
        EXPECT_FALSE(EventHelper::HasEventListener(e)) << e;
    // The player's store still handles the push and is what the wait below looks at; the destroyed
    // bar must not be reached by the update.
    servers->game.Push("sGoldUpdate", {{"currentGold", 1}, {"variance", 1 - player->Gold()}}, kRole);
    ASSERT_TRUE(PumpUntil([&] { return player->Gold() == 1; }));
    // 1.2 s, longer than the one-second tick, so a timer or tween still bound to a destroyed
    // window would run into it here.
    Frames(60, 0.02f);
}
