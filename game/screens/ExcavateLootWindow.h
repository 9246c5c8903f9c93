#pragma once
// The loot box: lit once per opening as soon as the reveal queue holds a
// relic (white for green or blue, else the best rarity's glow colour on the
// outline material), and pressed into the loot reveal. Fades in over 0.3 s
// and out over 0.5 s.
//
// Children: "Button_Box". Main thread only.

#include <memory>

#include "ui/UIWindowBase.h"

namespace engine {
class Material;
}

class ExcavateLootWindow : public UIWindowBase {
public:
    std::shared_ptr<engine::Material> m_Outline;
    bool m_IsShowed = false;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    engine::Routine EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) override;
    engine::Routine ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) override;
    void Update() override;

    void OnShowBox();
    void OnPressButtonBox(InputUIOnClickEvent& e);
};
