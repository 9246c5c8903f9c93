#pragma once
// The screen's graphics in drawing order, shared by the raycaster, the
// screen capture and the inspector. Sorting canvases (root canvases and
// nested ones that override sorting) are ordered by sorting layer, then
// sorting order, then scene order; inside one, graphics follow the hierarchy
// depth first (later siblings draw over earlier ones). Inactive objects and
// disabled canvases and graphics are left out. Main thread only.

#include <vector>

#include "engine/Math.h"

namespace engine {

class Canvas;
class Graphic;

struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the sorting canvas
    Rect rect;                 // screen rectangle
    bool clipped = false;      // a mask above clips it to `clip`
    Rect clip;
    float groupAlpha = 1;      // canvas groups' alpha product
    bool hidden = false;       // a mask's own graphic that is not shown
};

class UIDrawList {
public:
    // Places the root canvases on the screen, then lists every graphic, bottom first.
    static std::vector<UIDrawItem> Build();
};

}  // namespace engine
