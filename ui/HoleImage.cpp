/*
 * Decides whether a pointer hit counts for the image, by testing the point against the hole's
 * world rectangle, and whether the image draws outside a mask above it.
 */
#include "ui/HoleImage.h"

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"

bool HoleImage::IsRaycastLocationValid(engine::Vector2 screenPoint) {
    engine::Transform* hole = m_hole.empty() ? transform()->parent() : engine::ResolvePath(transform(), m_hole);
    auto* rt = dynamic_cast<engine::RectTransform*>(hole);
    // Without an active hole rectangle the image takes every hit.
    if (!rt || !rt->gameObject()->activeInHierarchy()) return true;
    engine::Rect r = rt->worldRect();
    // Edges count as inside: x 100 with width 50 covers 100 to 150.
    const bool inside = screenPoint.x >= r.x && screenPoint.x <= r.x + r.width && screenPoint.y >= r.y &&
                        screenPoint.y <= r.y + r.height;
    return !inside;
}

bool HoleImage::DrawsOutsideParentMask() const {
    if (auto* own = GetComponent<engine::Mask>(); own && own->MaskEnabled()) return false;
    for (engine::Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* m = t->gameObject()->GetComponent<engine::Mask>(); m && m->MaskEnabled()) return true;
    return false;
}

MUSEUM_REGISTER_TYPE(HoleImage, engine::Image);
MUSEUM_REGISTER_FIELDS(HoleImage, m_hole);
