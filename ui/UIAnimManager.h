#pragma once
// Runs the windows' enter and exit animation routines (on this component)
// and completes them. A window has at most one animation running; starting
// another, closing, or destroying the window stops it. Main thread only.

#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/UICallBack.h"

class UIAnimManager : public engine::Behaviour {
public:
    void StartEnterAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs);
    void EndEnterAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs);
    void StartExitAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs);
    void EndExitAnim(UIWindowBase* ui, const UICallBack& callBack, const ObjectArray& objs);

    // Stops the window's running animation, if any; its completion never runs.
    void StopAnim(UIWindowBase* ui);
    bool IsAnimating(UIWindowBase* ui);

private:
    struct Running {
        engine::Ref<UIWindowBase> window;
        engine::Coroutine routine;
    };
    void Track(UIWindowBase* ui, const engine::Coroutine& c);
    void Untrack(UIWindowBase* ui);
    std::vector<Running> m_running;
};
