#pragma once
// The rising notice of TipsHelper::Notice. Refresh arguments: [0] text,
// [1] icon sprite name or none, [2] seconds (float). Without an icon the
// plain line "Text_Notice" shows; with one, the group "Node_Tips" with
// "Text_Note" and "Image_Icon". The root "Image_Dark" fades in over 0.15 s
// and rises 180 units over the given seconds; then the window closes.
//
// UI input is off while a notice shows. Notices may overlap (each opening
// while one shows is a window of its own): the windows that hold input off
// are counted, and input comes back on only when the last of them closes.
// Main thread only.

#include "assets/AnimData.h"
#include "ui/UIWindowBase.h"

class MessageTipsWindow : public UIWindowBase {
public:
    static constexpr float c_riseHeight = 180.0f;
    static constexpr float c_fadeTime = 0.15f;

    void OnOpen() override;
    void OnRefresh(const ObjectArray& args) override;
    void OnClose() override;
    void OnUIDestroy() override;

    // Notice windows now holding UI input off.
    static int InputHolders() { return s_inputHolders; }
    static void ResetForTests() { s_inputHolders = 0; }

private:
    void HoldInput();
    void ReleaseInput();
    void StopTweens();

    bool m_holdsInput = false;
    AnimHandle m_fade, m_rise;
    static inline int s_inputHolders = 0;
};
