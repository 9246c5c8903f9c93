#pragma once
// The top bar: hall level and title, gold, fame with a rising tip for each
// fame change waiting in the player's queue, and the settings button.
// Children: "Text_Level", "Text_Title", "Text_Gold", "Text_Fame",
// "Text_Fame_Exp", "Button_Setting". Main thread only.

#include <cstdint>

#include "ui/UIWindowBase.h"

namespace engine {
class Text;
}

class MajorTopWindow : public UIWindowBase {
public:
    engine::Ref<engine::Text> m_Gold;
    engine::Ref<engine::Text> m_Fame;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    void OnShow() override;
    // A window destroyed while open leaves no listener behind.
    void OnUIDestroy() override;

    void ShowPage();
    void OnUpdateGold(int64_t difference);
    void OnUpdateLevelAndTitle();
    void OnUpdateFame();
    void OnClickSetting(InputUIOnClickEvent& e);
    void OnClickGM(InputUIOnClickEvent& e);
};
