#pragma once
// One relic shown large: the reveal card "Relic_Loot" (RelicLoot) with the
// relic's real star count, and "Button_Close". Refreshed with the relic id
// (int). Main thread only.

#include "ui/UIWindowBase.h"

class RelicShowWindow : public UIWindowBase {
public:
    void OnOpen() override;
    void OnRefresh(const ObjectArray& args) override;
    engine::Routine EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) override;
    void OnClickButtonClose(InputUIOnClickEvent& e);
};
