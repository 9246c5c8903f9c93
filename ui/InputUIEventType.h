#pragma once
// What a UI input event reports.

enum class InputUIEventType { Click = 0, Scroll = 1, PressDown = 2, PressUp = 3, LongPress = 4, BeginDrag = 5, Drag = 6, EndDrag = 7 };
