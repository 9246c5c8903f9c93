#pragma once
// The exhibition hall, window of the game status: hall level and idle income
// now and after the next extension, the pillars (HallItem), the extension
// button in three states (extend for fame; count-down with an offer to finish
// at once for gold; collect the reward), the settlement button and the mail
// button that blinks while new mail waits. Opens both bars on its first
// creation.
//
// Children: "ExhibitionHall" (the hall's scroll view), "Content", "HallItem",
// "Text_Hall", "Text_Settle", "Text_Level", "Text_Income", "Text_Level_Up",
// "Text_Income_Up", "Button_Extend", "Text_Extend", "Text_Fame",
// "Text_Gold_Extend", "Image_Gold_Extend", "Button_Settle", "Button_Info".
// Main thread only.

#include <cstdint>

#include "app/CallBack.h"
#include "assets/AnimData.h"
#include "ui/UIWindowBase.h"

namespace engine {
class Image;
class ScrollRect;
}  // namespace engine
class HallItem;

class MajorGameWindow : public UIWindowBase {
public:
    static constexpr const char* c_ExtendTimer = "timer_extend_finish";

    engine::Ref<engine::ScrollRect> m_ExhibitionHall;
    engine::Ref<HallItem> m_Hall;
    engine::Ref<engine::Image> m_ButtonExtend;
    engine::Ref<engine::Image> m_ButtonInfo;
    int32_t m_MaxCountDown = 0;
    int32_t m_ExtendSpan = 0;
    AnimHandle m_FadeTween;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    // A window destroyed while open leaves no listener or timer behind.
    void OnUIDestroy() override;

    void ShowPage();
    void ResetLevel();
    void OnShowButtonExtend();
    void OnShowPageExtended(int lastLevel, int newLevel);
    void OnResetHallContent(float offset);
    void OnGetNewMails();
    void MessageBoxCallback();

    void OnClickButtonExtend(InputUIOnClickEvent& e);
    void OnClickButtonSettle(InputUIOnClickEvent& e);
    void OnClickButtonInfo(InputUIOnClickEvent& e);

private:
    void OnTimerExtendCallback(const ObjectArray& args);
    void StopCountDown();
    void Unsubscribe();
};
