#pragma once
// Window callbacks: the completion of opening and closing and every window
// event listener (UICallBack), and what an enter or exit animation routine
// calls when it has finished (UIAnimCallBack).

#include "app/CallBack.h"

class UIWindowBase;

using UICallBack = engine::Delegate<void(UIWindowBase* window, const ObjectArray& args)>;
using UIAnimCallBack =
    engine::Delegate<void(UIWindowBase* window, const UICallBack& callBack, const ObjectArray& args)>;
