#pragma once
// The floating number of TipsHelper::NumUpdate. Refresh arguments: [0] text,
// [1] position (Vector2, local units of the tip's parent). The text
// "Text_Tips" fades in over 0.15 s and rises 39 units over 1.85 s from the
// position; then the window closes. Main thread only.

#include "assets/AnimData.h"
#include "engine/ui/Text.h"
#include "ui/UIWindowBase.h"

class NumTipsWindow : public UIWindowBase {
public:
    static constexpr float c_riseHeight = 39.0f;
    static constexpr float c_riseTime = 1.85f;
    static constexpr float c_fadeTime = 0.15f;

    engine::Ref<engine::Text> m_TipText;

    void OnOpen() override;
    void OnRefresh(const ObjectArray& args) override;
    void OnClose() override;

private:
    void StopTweens();
    AnimHandle m_fade, m_rise;
};
