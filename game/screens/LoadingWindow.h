#pragma once
// The blocking spinner opened right after a request whose reply a window
// waits for; "loading_finish" closes it. The image "Image_Loading" turns a
// full turn every 3 s without end; the one tween is made on the first
// opening, paused on close and restarted from its start on the next opening.
//
// The reply can never come once the game connection is closed: the window
// then closes too. When the connection closes while it is open, it shows the
// connection's notice ("Remote server has closed the connection!"); when it
// was already closed at opening, the failed send has shown that notice and
// the window closes on the next frame without a second one. Main thread only.

#include "assets/AnimData.h"
#include "engine/ui/Graphic.h"
#include "ui/UIWindowBase.h"

class LoadingWindow : public UIWindowBase {
public:
    static constexpr float c_turnSeconds = 3.0f;

    engine::Ref<engine::Image> m_Loading;
    AnimHandle m_RotateTween;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    void OnUIDestroy() override;
    void Update() override;

    void OnLoading();
    void OnFinish();

private:
    bool m_connectedAtOpen = false;
};
