#pragma once
// The idle-income settlement: income per hour, time since the last
// settlement (counting up to twelve hours) and the gold accrued, ticking once
// a second; both buttons collect and close. Children: "Text_Settle",
// "Text_Time", "Text_Income", "Text_Income_Perhour", "Text_No_Income",
// "Text_Tick", "Node_Income", "Text_Afk_Income", "Button_Close",
// "Button_Settle". Main thread only.

#include <cstdint>

#include "app/CallBack.h"
#include "ui/UIWindowBase.h"

class SettleAfkWindow : public UIWindowBase {
public:
    static constexpr const char* c_Timer = "timer_current_afk_income";

    int32_t m_SettleAfkSpan = 0;
    int64_t m_LastSecondIncome = 0;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    // A window destroyed while open leaves no timer behind.
    void OnUIDestroy() override;

    void ShowPage();
    void OnClickSettle(InputUIOnClickEvent& e);

private:
    void OnTick(const ObjectArray& args);
    void ShowIncome();
};
