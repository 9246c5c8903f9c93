#pragma once
// A window with no behaviour of its own, for a scripting layer that is not
// part of the system: a window template may name it as its window class.
// Main thread only.

#include "ui/UIWindowBase.h"

class UIWindowLuaHelper : public UIWindowBase {};
