/*
 * Shows the hall's level, income and extension state from PlayerStorage and turns button clicks
 * into requests. OnShowButtonExtend chooses the button's state, and OnClickButtonExtend tests the
 * same player values again at the moment of the click. While an extension runs, a named timer
 * counts m_ExtendSpan down locally, and the price for finishing at once comes from that same
 * field. Events bring the window up to date after an answer, and Unsubscribe must undo both the
 * event subscriptions and the timer.
 */
#include "game/screens/MajorGameWindow.h"

#include <map>
#include <string>

#include "app/Timer.h"
#include "assets/AnimSystem.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/EventHelper.h"
#include "game/GameConfigs.h"
#include "game/MailStorage.h"
#include "game/PlayerStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/HallItem.h"
#include "game/screens/PromoteSucceedWindow.h"
#include "game/screens/ScreenText.h"
#include "game/screens/TipsHelper.h"
#include "game/screens/Tool.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(MajorGameWindow, UIWindowBase);

namespace {
constexpr int c_LvFormat = 101, c_Hall = 102, c_Fame = 104, c_Income = 105, c_PerHour = 106, c_Extend = 107,
              c_Extending = 108, c_Extended = 109, c_NeedGold = 901, c_ExtendNow = 903, c_NeedFame = 906;
constexpr float c_NoticeTime = 0.75f;
constexpr float c_ContentHeight = 2260;

using Click = InputEventHandle<InputUIOnClickEvent>;
}  // namespace

void MajorGameWindow::OnInit() {
    UIManager::OpenUIWindow("MajorTopWindow");
    UIManager::OpenUIWindow("MajorBottomWindow");
    SetText("Text_Hall", ScreenText::Get(c_Hall));
    SetText("Text_Settle", ScreenText::Get(c_Income));
}

void MajorGameWindow::OnOpen() {
    EventHelper::On(GameEvents::ExtendState, this, &MajorGameWindow::OnShowButtonExtend);
    EventHelper::On(GameEvents::ExtendedResponse, this, &MajorGameWindow::OnShowPageExtended);
    EventHelper::On(GameEvents::ResetHallContent, this, &MajorGameWindow::OnResetHallContent);
    EventHelper::On(GameEvents::GetNewMails, this, &MajorGameWindow::OnGetNewMails);
    m_ExhibitionHall = GetScrollRect("ExhibitionHall");
    m_Hall = dynamic_cast<HallItem*>(GetUIBase("HallItem"));
    m_ButtonExtend = GetImage("Button_Extend");
    m_ButtonInfo = GetImage("Button_Info");
    AddOnClickListener("Button_Extend", Click::Bind(this, &MajorGameWindow::OnClickButtonExtend), {}, true);
    AddOnClickListener("Button_Settle", Click::Bind(this, &MajorGameWindow::OnClickButtonSettle), {}, true);
    AddOnClickListener("Button_Info", Click::Bind(this, &MajorGameWindow::OnClickButtonInfo), {}, true);
    ShowPage();
}

// Shared by closing and destruction. Each event subscribed in OnOpen needs its counterpart here,
// or the event would call into a window that is gone.
void MajorGameWindow::Unsubscribe() {
    EventHelper::Off(GameEvents::ExtendState, this, &MajorGameWindow::OnShowButtonExtend);
    EventHelper::Off(GameEvents::ExtendedResponse, this, &MajorGameWindow::OnShowPageExtended);
    EventHelper::Off(GameEvents::ResetHallContent, this, &MajorGameWindow::OnResetHallContent);
    EventHelper::Off(GameEvents::GetNewMails, this, &MajorGameWindow::OnGetNewMails);
    StopCountDown();
}

void MajorGameWindow::OnClose() {
    Unsubscribe();
    RemoveAllListener();
}

void MajorGameWindow::OnUIDestroy() { Unsubscribe(); }

void MajorGameWindow::ShowPage() {
    ResetLevel();
    OnShowButtonExtend();
    if (HallItem* hall = m_Hall.get()) hall->Refresh();
    // Mail that arrived while the window was closed raised no event here, so the stored flag is
    // asked instead.
    if (StorageHelper::Mail()->IsNew()) OnGetNewMails();
}

void MajorGameWindow::ResetLevel() {
    PlayerStorage* player = StorageHelper::Player();
    const int32_t level = player->Level();
    SetText("Text_Level", ScreenText::Get(c_LvFormat, {std::to_string(level)}));
    SetText("Text_Income", ScreenText::Get(c_PerHour, {std::to_string(player->AfkLootPerHour())}));
    // At the highest level there is no next row, and the two preview texts keep what they had.
    if (auto next = ConfigHelper::Get<::level>(level + 1)) {
        SetText("Text_Level_Up", ScreenText::Get(c_LvFormat, {std::to_string(level + 1)}));
        // idle_reward is an amount per day, shown per hour: 240 gives 10.
        SetText("Text_Income_Up", ScreenText::Get(c_PerHour, {std::to_string(next->idle_reward / 24)}));
    }
}

void MajorGameWindow::StopCountDown() {
    // The timer is known only by its name, so its existence is checked first; this makes the call
    // harmless when no count-down runs.
    if (Timer::GetIsExistTimer(c_ExtendTimer)) Timer::DestroyTimer(c_ExtendTimer, false);
}

// Picks one of three looks. A finished extension whose reward waits comes first, whatever the
// timestamps say; then the difference between finish time and server time decides between ready to
// extend and counting down.
void MajorGameWindow::OnShowButtonExtend() {
    PlayerStorage* player = StorageHelper::Player();
    if (player->ExtendLootStatus() == 1) {
        StopCountDown();
        SetActive("Text_Fame", false);
        SetActive("Text_Gold_Extend", true);
        SetActive("Image_Gold_Extend", true);
        SetText("Text_Extend", ScreenText::Get(c_Extended));
        SetText("Text_Gold_Extend", std::to_string(player->ExtendLoot()));
        SetImageSprite("Button_Extend", "toggle_green_fill");
        return;
    }
    SetActive("Text_Gold_Extend", false);
    SetActive("Image_Gold_Extend", false);
    SetActive("Text_Fame", true);
    m_ExtendSpan = static_cast<int32_t>(player->ExtendFinishTimestamp() - player->ServerTimestamp());
    // Zero or less covers both an extension that was never started and one whose finish time has
    // passed.
    if (m_ExtendSpan <= 0) {
        SetImageSprite("Button_Extend", "toggle_red_fill");
        SetText("Text_Extend", ScreenText::Get(c_Extend));
        auto row = ConfigHelper::Get<::level>(player->Level());
        if (!row) {
            engine::Debug::LogError("MajorGameWindow: no level row " + std::to_string(player->Level()));
            return;
        }
        // Remembered as the upper limit for the count-down that follows once this level's
        // extension starts.
        m_MaxCountDown = row->need_sec;
        SetTextColor("Text_Fame", player->Exp() < row->need_repu ? CommonDefinde::TextRed : CommonDefinde::TextGreen);
        SetText("Text_Fame", std::to_string(row->need_repu) + ScreenText::Get(c_Fame));
        return;
    }
    // Keeps the display from starting above the configured duration: with need_sec 600 and a
    // difference of 603 it starts at 600. Zero means that no duration has been read yet, as when
    // the window first opens during a running extension, and then nothing is capped.
    if (m_MaxCountDown != 0 && m_MaxCountDown < m_ExtendSpan) m_ExtendSpan = m_MaxCountDown;
    SetText("Text_Fame", Tool::GetCountDown(m_ExtendSpan));
    SetTextColor("Text_Fame", CommonDefinde::TextRed);
    SetImageSprite("Button_Extend", "toggle_red_bg");
    SetText("Text_Extend", ScreenText::Get(c_Extending));
    // One count-down at a time: a second timer under the name would tick twice a second.
    StopCountDown();
    Timer::AddTimer(1, false, -1, std::string(c_ExtendTimer),
                    TimerCallBack::Bind(this, &MajorGameWindow::OnTimerExtendCallback));
}

// Counts on from the local span without asking for the server time again. After showing zero the
// span rests at -1 and further ticks return at once. Reaching zero does not change the button;
// that takes another call of OnShowButtonExtend.
void MajorGameWindow::OnTimerExtendCallback(const ObjectArray&) {
    if (m_ExtendSpan < 0) return;
    SetText("Text_Fame", Tool::GetCountDown(m_ExtendSpan));
    --m_ExtendSpan;
}

// Follows the order of OnShowButtonExtend: collect the reward, offer to finish a running extension
// for gold, or start a new one if the fame suffices.
void MajorGameWindow::OnClickButtonExtend(InputUIOnClickEvent&) {
    PlayerStorage* player = StorageHelper::Player();
    if (player->ExtendLootStatus() == 1) {
        player->RequestExtendLoot();
        UIManager::OpenUIWindow("LoadingWindow");
        return;
    }
    if (player->ExtendFinishTimestamp() > player->ServerTimestamp()) {
        // True for a span below 1: the local count-down has run out although the timestamps still
        // differ, so there is nothing left to sell.
        if (int64_t(m_ExtendSpan) + 5 < 6) return;
        // One gold for each six seconds begun, rounded up: 60 seconds cost 10, 61 cost 11 and 1
        // costs 1. The 64-bit sum cannot overflow for any span.
        const int64_t cost = (int64_t(m_ExtendSpan) + 5) / 6;
        if (player->Gold() >= cost) {
            TipsHelper::Instance()->Alert(ScreenText::Get(c_ExtendNow, {std::to_string(cost)}),
                                          [this] { MessageBoxCallback(); });
        } else {
            TipsHelper::Instance()->Notice(ScreenText::Get(c_NeedGold), "", c_NoticeTime);
        }
        return;
    }
    auto row = ConfigHelper::Get<::level>(player->Level());
    // OnShowButtonExtend has already logged a missing row when it drew this state, so the click
    // just does nothing.
    if (!row) return;
    if (player->Exp() >= row->need_repu) {
        player->RequestExtend();
        UIManager::OpenUIWindow("LoadingWindow");
    } else {
        TipsHelper::Instance()->Notice(ScreenText::Get(c_NeedFame), "", c_NoticeTime);
    }
}

// Callback of the alert raised in OnClickButtonExtend, where the gold was compared with the price;
// the price itself is not passed on.
void MajorGameWindow::MessageBoxCallback() {
    StorageHelper::Player()->RequestExtendImmediately();
    UIManager::OpenUIWindow("LoadingWindow");
}

void MajorGameWindow::OnClickButtonSettle(InputUIOnClickEvent&) {
    UIManager::OpenUIWindow("SettleAfkWindow");
    GuideSyetem* guide = GuideSyetem::Instance();
    // Opening the settlement completes guide step 9: the step is reported, the guide moves on, and
    // the stored progress is set to 10.
    if (guide->m_currentGuideKey == "9") {
        StorageHelper::Player()->RequestUpdateGuide("9");
        guide->Next();
        StorageHelper::Player()->SetGuide(10);
    }
}

// Creates the blinking tween once and keeps its handle. Later mails restart it, because a second
// tween would work on the same alpha.
void MajorGameWindow::OnGetNewMails() {
    if (m_FadeTween) {
        AnimSystem::Restart(m_FadeTween);
        return;
    }
    engine::Image* image = m_ButtonInfo.get();
    if (!image) return;
    m_FadeTween = AnimSystem::UIAlpha(image->gameObject(), std::nullopt, 0, 1.5f, 0, InterpType::Default, false, false,
                                      RepeatType::PingPang, -1);
}

void MajorGameWindow::OnClickButtonInfo(InputUIOnClickEvent&) {
    UIManager::OpenUIWindow("MailWindow");
    if (m_FadeTween) AnimSystem::Pause(m_FadeTween);
    // The pause can catch the button at any point of its fade, so the colour is set back to full
    // opacity.
    SetImageColor("Button_Info", engine::Color::white());
}

// Gathers the values before and after the extension for the success window, then redraws the hall
// with the new level.
void MajorGameWindow::OnShowPageExtended(int lastLevel, int newLevel) {
    PromoteSucceedWindow::Data data;
    data["Type"] = 1;
    // Fills three keys for one side, for example "Source", "Source_Lv" and "Source_Title". Without
    // a level row the other two become empty strings, so every key is present and holds text for
    // either side.
    auto side = [&](const std::string& prefix, int level) {
        data[prefix + "_Lv"] = ScreenText::Get(c_LvFormat, {std::to_string(level)});
        auto row = ConfigHelper::Get<::level>(level);
        if (!row) {
            engine::Debug::LogError("MajorGameWindow: no level row " + std::to_string(level));
            data[prefix] = std::string();
            data[prefix + "_Title"] = std::string();
            return;
        }
        data[prefix] = ScreenText::Get(c_PerHour, {std::to_string(row->idle_reward / 24)});
        data[prefix + "_Title"] = ScreenText::Get(row->title);
    };
    side("Source", lastLevel);
    side("Destination", newLevel);
    if (UIWindowBase* window = UIManager::OpenUIWindow("PromoteSucceedWindow")) window->Refresh({data});
    ShowPage();
}

void MajorGameWindow::OnResetHallContent(float offset) {
    engine::RectTransform* content = GetRectTransform("Content");
    // Measured from the fixed full height and not from the current one, so repeated events do not
    // add up: an offset of 260 always gives 2000.
    content->SetSizeWithCurrentAnchors(1, c_ContentHeight - offset);
}
