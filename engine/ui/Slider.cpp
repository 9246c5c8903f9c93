/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle
 * rectangle. Pointer input goes through UpdateDrag, which turns a position into a share from 0 to
 * 1 and hands it to the value setters. Those all end in Set, where the value is limited, the
 * anchors are updated and listeners are told. Press and hover looks come from the base class.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::SliderDirection,
                     {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
MUSEUM_REGISTER_TYPE(engine::Slider, engine::Selectable);
MUSEUM_REGISTER_FIELDS(Slider, m_minValue, m_maxValue, m_wholeNumbers, m_value, m_direction, m_fillRect,
                       m_handleRect);

void Slider::Awake() {
    Selectable::Awake();
    auto find = [this](const std::string& path) {
        // An empty path means no rectangle here, unlike the target graphic's path, where empty
        // stands for the object itself.
        Transform* t = path.empty() ? nullptr : ResolvePath(transform(), path);
        return Ref<RectTransform>(dynamic_cast<RectTransform*>(t));
    };
    m_fill = find(m_fillRect);
    m_handle = find(m_handleRect);
    // Brings a loaded value into range without firing the event.
    Set(m_value, false);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero. A minimum above the maximum still works: from 10 to 0, a value of
    // 7.5 gives -2.5 / -10 = 0.25.
    if (m_maxValue == m_minValue) return 0;
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and the range may be given reversed.
    const float lo = std::min(m_minValue, m_maxValue), hi = std::max(m_minValue, m_maxValue);
    v = std::clamp(v, lo, hi);
    if (m_wholeNumbers) v = std::round(v);
    if (v == m_value) {
        // The same value can still need new anchors: raising the maximum from 1 to 2 with the
        // value at 1 moves the share from 1 to 0.5.
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    // Fired last, so a listener that reads the slider finds the new value and anchors in place.
    if (notify) onValueChanged.Invoke(m_value);
}

void Slider::UpdateVisuals() {
    const bool vertical = m_direction == SliderDirection::BottomToTop || m_direction == SliderDirection::TopToBottom;
    const bool reversed = m_direction == SliderDirection::RightToLeft || m_direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float n = normalizedValue();
    auto setAxis = [axis](Vector2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    if (RectTransform* f = m_fill.get()) {
        Vector2 mn = f->anchorMin(), mx = f->anchorMax();
        // A reversed fill grows from the far end: a share of 0.25 spans 0.75 to 1, with the handle
        // at 0.75. Anchors on the other axis are left alone.
        if (reversed) {
            mn = setAxis(mn, 1 - n);
            mx = setAxis(mx, 1);
        } else {
            mn = setAxis(mn, 0);
            mx = setAxis(mx, n);
        }
        f->SetAnchorMin(mn);
        f->SetAnchorMax(mx);
    }
    if (RectTransform* h = m_handle.get()) {
        const float at = reversed ? 1 - n : n;
        h->SetAnchorMin(setAxis(h->anchorMin(), at));
        h->SetAnchorMax(setAxis(h->anchorMax(), at));
    }
}

void Slider::UpdateDrag(Vector2 p) {
    RectTransform* area = nullptr;
    if (RectTransform* h = m_handle.get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = m_fill.get()) area = f->parentRect();
    if (!area) area = rectTransform();
    if (!area) return;
    const Rect r = area->worldRect();
    const bool vertical = m_direction == SliderDirection::BottomToTop || m_direction == SliderDirection::TopToBottom;
    const bool reversed = m_direction == SliderDirection::RightToLeft || m_direction == SliderDirection::TopToBottom;
    const float size = vertical ? r.height : r.width;
    if (size <= 0) return;
    // With r.y = 100 and a height of 200, p.y = 150 gives 0.25, which TopToBottom turns into 0.75.
    // Clamping holds the value at an end when a drag leaves the area.
    float n = std::clamp(vertical ? (p.y - r.y) / size : (p.x - r.x) / size, 0.0f, 1.0f);
    if (reversed) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The base handler does not report whether it accepted the press, so the same test is repeated
    // before the value jumps to the pointer.
    if (e.button != InputButton::Left || !IsInteractable()) return;
    UpdateDrag(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !IsInteractable()) return;
    UpdateDrag(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData&) {}

}  // namespace engine
