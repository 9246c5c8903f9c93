/*
 * Shows the gold gathered while idle and collects it when the player closes the window. Opening
 * draws the page and starts a named timer, whose ticks advance the time and redraw the income.
 * While the guide has not passed the settlement, a fixed amount stands in for the accrued one, and
 * collecting also moves the guide on. The timer is bound to this window, so both closing and
 * destruction remove it.
 */
#include "game/screens/SettleAfkWindow.h"

#include <string>

#include "app/Timer.h"
#include "engine/TypeRegistry.h"
#include "game/CommonDefinde.h"
#include "game/PlayerStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/screens/ScreenText.h"
#include "game/screens/Tool.h"
#include "game/StorageHelper.h"
#include "ui/UIManager.h"

MUSEUM_REGISTER_TYPE(SettleAfkWindow, UIWindowBase);

namespace {
constexpr int c_Loot = 13, c_Time = 113, c_Income = 114, c_PerHour = 106;
constexpr int32_t c_GuideSettled = 10;  // guide numbers up to this one have not passed the settlement step
using Click = InputEventHandle<InputUIOnClickEvent>;
}  // namespace

void SettleAfkWindow::OnInit() {
    SetText("Text_Settle", ScreenText::Get(c_Loot));
    SetText("Text_Time", ScreenText::Get(c_Time));
    SetText("Text_Income", ScreenText::Get(c_Income));
}

void SettleAfkWindow::OnOpen() {
    AddOnClickListener("Button_Close", Click::Bind(this, &SettleAfkWindow::OnClickSettle), {}, false);
    AddOnClickListener("Button_Settle", Click::Bind(this, &SettleAfkWindow::OnClickSettle), {}, true);
    ShowPage();
}

void SettleAfkWindow::OnClose() {
    SetScale("Button_Settle", 1, 1, 1);
    RemoveAllListener();
    // The existence check lets OnClose and OnUIDestroy both run, in either order, without
    // destroying the timer twice.
    if (Timer::GetIsExistTimer(c_Timer)) Timer::DestroyTimer(c_Timer, false);
}

void SettleAfkWindow::OnUIDestroy() {
    if (Timer::GetIsExistTimer(c_Timer)) Timer::DestroyTimer(c_Timer, false);
}

void SettleAfkWindow::ShowIncome() {
    PlayerStorage* player = StorageHelper::Player();
    // A new player sees the fixed first amount instead of the accrued one, and m_LastSecondIncome
    // is left as it was.
    if (player->Guide() <= c_GuideSettled) {
        SetActive("Node_Income", true);
        SetText("Text_Afk_Income", std::to_string(CommonDefinde::FisrtDungeonGold()));
        return;
    }
    m_LastSecondIncome = player->AfkLootTotal();
    if (m_LastSecondIncome <= 0) {
        SetActive("Text_No_Income", true);
        SetActive("Node_Income", false);
    } else {
        SetActive("Node_Income", true);
        SetText("Text_Afk_Income", std::to_string(m_LastSecondIncome));
    }
}

void SettleAfkWindow::ShowPage() {
    PlayerStorage* player = StorageHelper::Player();
    SetText("Text_Income_Perhour", ScreenText::Get(c_PerHour, {std::to_string(player->AfkLootPerHour())}));
    // Hidden before ShowIncome, which turns it on when nothing has accrued.
    SetActive("Text_No_Income", false);
    m_SettleAfkSpan = player->AfkTimeSpan();
    SetText("Text_Tick", Tool::GetCountDown(m_SettleAfkSpan));
    ShowIncome();
    // One tick a second, however often the window was opened.
    if (Timer::GetIsExistTimer(c_Timer)) Timer::DestroyTimer(c_Timer, false);
    Timer::AddTimer(1, false, -1, std::string(c_Timer), TimerCallBack::Bind(this, &SettleAfkWindow::OnTick));
}

void SettleAfkWindow::OnTick(const ObjectArray&) {
    // Once the span reaches twelve hours, both the clock and the income stop being redrawn, though
    // the timer keeps running until the window closes.
    if (m_SettleAfkSpan < 0 || m_SettleAfkSpan >= CommonDefinde::TwelveHours) return;
    SetText("Text_Tick", Tool::GetCountDown(m_SettleAfkSpan));
    ++m_SettleAfkSpan;
    PlayerStorage* player = StorageHelper::Player();
    m_LastSecondIncome = player->AfkLootTotal();
    // The fixed guide amount does not change with time, so there is nothing to redraw.
    if (player->Guide() <= c_GuideSettled) return;
    ShowIncome();
}

void SettleAfkWindow::OnClickSettle(InputUIOnClickEvent&) {
    PlayerStorage* player = StorageHelper::Player();
    GuideSyetem* guide = GuideSyetem::Instance();
    if (guide->m_currentGuideKey == "10") {
        // At guide step "10" the settlement is requested without looking at the accrued amount.
        player->RequestSettleAfk();
        // Next must come before the update request, which sends the key that is current after the
        // step. Setting the number to 11 takes the player past c_GuideSettled, so later openings
        // show the real income.
        guide->Next();
        player->RequestUpdateGuide(guide->m_currentGuideKey);
        player->SetGuide(11);
    } else {
        m_SettleAfkSpan = static_cast<int32_t>(player->ServerTimestamp() - player->LastSettleTimestamp());
        // Asks only when at least one whole gold has accrued, a day having 86400 seconds. At 8640
        // gold a day, 9 seconds give 77760 and no request, while 10 seconds give 86400 and send
        // one. The product is taken in 64 bits, as 43200 seconds at 100000 a day already exceed 32
        // bits.
        if (m_SettleAfkSpan > 0 && int64_t(m_SettleAfkSpan) * int64_t(player->AfkLootPerDay()) > 86399)
            player->RequestSettleAfk();
    }
    UIManager::CloseUIWindow(this, true);
}
