#pragma once
// Window life-cycle events, to listeners of every window or of one window
// name. Main thread only.

#include <map>
#include <string>

#include "ui/UICallBack.h"

enum class UIEvent {
    OnOpen = 0, OnOpened = 1, OnClose = 2, OnClosed = 3, OnHide = 4, OnShow = 5, OnInit = 6, OnDestroy = 7,
    OnRefresh = 8, OnStartEnterAnim = 9, OnCompleteEnterAnim = 10, OnStartExitAnim = 11, OnCompleteExitAnim = 12
};

class UISystemEvent {
public:
    static inline std::map<UIEvent, UICallBack> s_allUIEvents;
    static inline std::map<std::string, std::map<UIEvent, UICallBack>> s_singleUIEvents;

    static void RegisterAllUIEvent(UIEvent e, const UICallBack& callBack);
    static void RemoveAllUIEvent(UIEvent e, const UICallBack& callBack);
    static void RegisterEvent(const std::string& UIName, UIEvent e, const UICallBack& callBack);
    static void RemoveEvent(const std::string& UIName, UIEvent e, const UICallBack& callBack);
    // The all-windows listeners, then those of the window's object name; each
    // group guarded on its own.
    static void Dispatch(UIWindowBase* window, UIEvent e, const ObjectArray& args = {});

    static void ResetForTests();
};
