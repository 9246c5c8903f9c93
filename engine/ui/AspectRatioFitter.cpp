/*
 * Resizes a rect transform so that width divided by height matches a ratio. Both setters store
 * their value and then run UpdateRect, which works out the rect afresh from the two fields and the
 * current parent, so calling it again is harmless. Nothing happens while the component is inactive
 * or has no rect transform.
 */
#include "engine/ui/AspectRatioFitter.h"

#include <algorithm>
#include <cmath>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::AspectMode, {{"None", 0},
                                          {"WidthControlsHeight", 1},
                                          {"HeightControlsWidth", 2},
                                          {"FitInParent", 3},
                                          {"EnvelopeParent", 4}});
MUSEUM_REGISTER_TYPE(engine::AspectRatioFitter, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(AspectRatioFitter, m_aspectMode, m_aspectRatio);

namespace {

// NaN needs its own branch because std::clamp would hand it back unchanged; infinity becomes 1000.
float Clamped(float ratio) { return std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.001f, 1000.0f); }

}  // namespace

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    m_aspectMode = mode;
    UpdateRect();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    if (std::isnan(ratio)) return;
    m_aspectRatio = Clamped(ratio);
    UpdateRect();
}

void AspectRatioFitter::UpdateRect() {
    RectTransform* rt = rectTransform();
    if (!rt || !isActiveAndEnabled()) return;
    // Clamped again because the public, registered field can be set without SetAspectRatio, and a
    // ratio of 0 would divide by zero below.
    const float ratio = Clamped(m_aspectRatio);
    switch (m_aspectMode) {
        case AspectMode::None: return;
        case AspectMode::WidthControlsHeight: rt->SetSizeWithCurrentAnchors(1, rt->rect().width / ratio); return;
        case AspectMode::HeightControlsWidth: rt->SetSizeWithCurrentAnchors(0, rt->rect().height * ratio); return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: break;
    }
    Vector2 parent;
    if (RectTransform* p = rt->parentRect()) parent = {p->rect().width, p->rect().height};
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetAnchoredPosition({0, 0});
    // A parent wider than the ratio: fitting takes its height, enveloping its width.
    Vector2 sizeDelta;
    // With anchors at 0..1 the size is the parent's plus sizeDelta. Parent 200x100, ratio 1:
    // fitting sets x to 100 - 200 = -100, giving 100x100; enveloping sets y to 200 - 100 = 100,
    // giving 200x200.
    if ((parent.y * ratio < parent.x) != (m_aspectMode == AspectMode::FitInParent))
        sizeDelta.y = parent.x / ratio - parent.y;
    else
        sizeDelta.x = parent.y * ratio - parent.x;
    rt->SetSizeDelta(sizeDelta);
}

}  // namespace engine
