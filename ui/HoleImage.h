#pragma once
// An overlay image with a hole: it takes the pointer everywhere except
// inside the hole's rectangle (the object at "m_hole", a path from this
// object; by default the parent), so a click there reaches what lies below.
// How the hole is drawn is the renderer's. Main thread only.

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

class HoleImage : public engine::Image, public engine::ICanvasRaycastFilter {
public:
    std::string m_hole;

    bool IsRaycastLocationValid(engine::Vector2 screenPoint) override;
    // Inside an enabled mask above it, and without an active mask of its
    // own, it is drawn everywhere except inside that mask.
    bool DrawsOutsideParentMask() const override;
};
