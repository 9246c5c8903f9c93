#pragma once
// The open order of the windows of the Fixed, Normal, TopBar and PopUp
// layers (last = most recently opened); GameUI and Upper are not tracked.
// Main thread only.

#include <vector>

#include "engine/Object.h"
#include "ui/UIType.h"

class UIWindowBase;

class UIStackManager : public engine::Behaviour {
public:
    std::vector<engine::Ref<UIWindowBase>> m_normalStack, m_fixedStack, m_popupStack, m_topBarStack;

    void OnUIOpen(UIWindowBase* ui);
    void OnUIClose(UIWindowBase* ui);
    // The last live window of that type's stack, or null; GameUI and Upper throw.
    UIWindowBase* GetLastUI(UIType uiType);
    void CloseLastUIWindow(UIType uiType);
    // Takes the window out of every stack (when it is destroyed).
    void Forget(UIWindowBase* ui);
    int Count(UIType uiType);

private:
    std::vector<engine::Ref<UIWindowBase>>* StackOf(UIType uiType);
};
