/*
 * Moves a content rect inside a viewport in answer to drags, wheel input and, once per frame,
 * spring-back or inertia. Each path works out a wanted anchored position, usually corrects it with
 * CalculateOffset, and passes it to SetContentAnchoredPosition, which applies the axis locks and
 * fires the change event. Bounds are compared in world space and converted to content units by
 * UnitScale. OnDrag leaves a velocity behind that LateUpdate uses up after release; while a drag
 * lasts, LateUpdate stands aside.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::MovementType, {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
MUSEUM_REGISTER_TYPE(engine::ScrollRect, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(ScrollRect, m_content, m_viewport, m_horizontal, m_vertical, m_movementType, m_elasticity,
                       m_inertia, m_decelerationRate, m_scrollSensitivity);

namespace {

struct Bounds {
    float minX, minY, maxX, maxY;
};

Bounds boundsOf(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// The stretch beyond the bounds is shown smaller the further it goes.
float rubber(float overStretch, float viewSize) {
    // With a view of 100, a stretch of 100 shows as (1 - 1 / 1.55) * 100, about 35.5. The result
    // keeps the sign and stays below the view size however far the pull goes.
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

// Turns the two paths into references. A path that leads to something without a RectTransform
// gives a null one. The content reference is overwritten here, so a SetContent call has to come
// after Awake to last.
void ScrollRect::Awake() {
    auto find = [this](const std::string& path) {
        Transform* t = path.empty() ? nullptr : ResolvePath(transform(), path);
        return Ref<RectTransform>(dynamic_cast<RectTransform*>(t));
    };
    m_contentRef = find(m_content);
    m_viewRef = m_viewport.empty() ? Ref<RectTransform>(rectTransform()) : find(m_viewport);
    if (RectTransform* c = content()) m_prevPosition = c->anchoredPosition();
}

RectTransform* ScrollRect::content() const { return m_contentRef.get(); }

void ScrollRect::SetContent(RectTransform* c) {
    m_contentRef = Ref<RectTransform>(c);
    if (c) m_prevPosition = c->anchoredPosition();
}

// Falls back to this object's own rect when no viewport reference is held.
RectTransform* ScrollRect::viewport() const { return m_viewRef ? m_viewRef.get() : rectTransform(); }

// Never returns 0, so callers can divide by it. The parent's x scale serves both axes, which
// assumes uniform scaling.
float ScrollRect::UnitScale() const {
    RectTransform* c = content();
    const Transform* p = c ? c->parent() : nullptr;
    const float s = p ? p->lossyScale().x : 1;
    return s != 0 ? s : 1;
}

// Returns the correction on top of `delta`, not the total move. Disabled axes and unrestricted
// movement give 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v || m_movementType == MovementType::Unrestricted) return {};
    const float scale = UnitScale();
    const Bounds view = boundsOf(v->worldRect());
    Bounds b = boundsOf(c->worldRect());
    b.minX += delta.x * scale;
    b.maxX += delta.x * scale;
    b.minY += delta.y * scale;
    b.maxY += delta.y * scale;
    // Content smaller than the view counts as view-sized, around its pivot.
    const Vector2 pivot = c->pivot();
    if (b.maxX - b.minX < view.maxX - view.minX) {
        // A view of 100 and content of 40 leave 60 to share out: pivot 0 puts it all on the right,
        // which holds the content's left edge to the view's; pivot 0.5 centres it.
        const float diff = (view.maxX - view.minX) - (b.maxX - b.minX);
        b.minX -= diff * pivot.x;
        b.maxX += diff * (1 - pivot.x);
    }
    if (b.maxY - b.minY < view.maxY - view.minY) {
        const float diff = (view.maxY - view.minY) - (b.maxY - b.minY);
        b.minY -= diff * pivot.y;
        b.maxY += diff * (1 - pivot.y);
    }
    Vector2 off;
    // After the padding the content is at least as large as the view, so at most one of its edges
    // can lie inside it on an axis. Content starting at 120 in a view starting at 100 needs -20,
    // which is -10 units at scale 2.
    if (m_horizontal) {
        if (b.minX > view.minX)
            off.x = view.minX - b.minX;
        else if (b.maxX < view.maxX)
            off.x = view.maxX - b.maxX;
    }
    if (m_vertical) {
        if (b.minY > view.minY)
            off.y = view.minY - b.minY;
        else if (b.maxY < view.maxY)
            off.y = view.maxY - b.maxY;
    }
    return off * (1 / scale);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 cur = c->anchoredPosition();
    if (!m_horizontal) p.x = cur.x;
    if (!m_vertical) p.y = cur.y;
    // No move means no event, so listeners are not called for a position that stays the same or is
    // held by the axis locks.
    if (p == cur) return;
    c->SetAnchoredPosition(p);
    m_prevPosition = p;
    onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v) return {};
    const Rect view = v->worldRect(), cr = c->worldRect();
    auto axis = [](float viewMin, float viewSize, float cMin, float cSize) {
        // Content that fits has no range to divide by, so the answer is just one end or the other.
        if (cSize <= viewSize) return viewMin > cMin ? 1.0f : 0.0f;
        // Content 300 wide starting 50 left of a 100-wide view gives 50 / 200 = 0.25. There is no
        // clamping, so overstretched content reports values outside 0..1.
        return (viewMin - cMin) / (cSize - viewSize);
    };
    return {axis(view.x, view.width, cr.x, cr.width), axis(view.y, view.height, cr.y, cr.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v) return;
    const float scale = UnitScale();
    const Rect view = v->worldRect(), cr = c->worldRect();
    Vector2 pos = c->anchoredPosition();
    if (cr.width > view.width) {
        // The inverse of normalizedPosition: 0.25 with content 300 and a view of 100 at 0 wants
        // the content's left edge at -50. An axis whose content fits is left where it is.
        const float wantMin = view.x - n.x * (cr.width - view.width);
        pos.x += (wantMin - cr.x) / scale;
    }
    if (cr.height > view.height) {
        const float wantMin = view.y - n.y * (cr.height - view.height);
        pos.y += (wantMin - cr.y) / scale;
    }
    SetContentAnchoredPosition(pos);
    // Leftover speed would otherwise carry the content away from the position just set.
    m_velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    m_velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content()) return;
    // Taken from the press, not the present position, so movement made before the drag began
    // counts too.
    m_pointerStart = e.pressPosition;
    m_contentStart = content()->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || e.button != InputButton::Left || !isActiveAndEnabled() || !content()) return;
    const float scale = UnitScale();
    const Vector2 delta = (e.position - m_pointerStart) * (1 / scale);
    // Built from the positions at the start of the drag instead of adding up frame steps, so
    // corrections at the edge do not pile up.
    Vector2 pos = m_contentStart + delta;
    const Vector2 offset = CalculateOffset(pos - content()->anchoredPosition());
    pos = pos + offset;
    if (m_movementType == MovementType::Elastic) {
        RectTransform* v = viewport();
        const Rect view = v ? v->worldRect() : Rect{};
        // At this point pos sits exactly at the edge; taking away the damped offset moves it back
        // out. Pulled 100 past the edge of a 100-wide view, the content shows about 35.5 beyond
        // it.
        if (offset.x != 0) pos.x -= rubber(offset.x, view.width / scale);
        if (offset.y != 0) pos.y -= rubber(offset.y, view.height / scale);
    }
    const Vector2 before = content()->anchoredPosition();
    SetContentAnchoredPosition(pos);
    const float dt = Time::unscaledDeltaTime;
    if (dt > 0) {
        // Speed comes from the movement really made, after locks and limits: 8 units in 0.016 s
        // gives 500 units per second.
        const Vector2 moved = content()->anchoredPosition() - before;
        m_velocity = moved * (1 / dt);
    }
}

// Does not ask whether the component is active, so the dragging flag is cleared even if it was
// disabled during the drag.
void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    m_dragging = false;
    if (!m_inertia) m_velocity = {};
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content()) return;
    Vector2 delta = e.scrollDelta;
    // Down is positive for scroll wheels, content moves up.
    delta.y = -delta.y;
    if (m_vertical && !m_horizontal) {
        // With a single scroll axis the stronger input component drives it, so a sideways scroll
        // can also move a vertical list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (m_horizontal && !m_vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 pos = content()->anchoredPosition() + delta * m_scrollSensitivity;
    // Only Clamped is corrected at once; in Elastic mode a scroll may overshoot, and LateUpdate
    // brings the content back.
    if (m_movementType == MovementType::Clamped) pos = pos + CalculateOffset(pos - content()->anchoredPosition());
    SetContentAnchoredPosition(pos);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c || m_dragging) return;
    const float dt = Time::unscaledDeltaTime;
    if (dt <= 0) return;
    Vector2 pos = c->anchoredPosition();
    const Vector2 offset = CalculateOffset({});
    if (m_movementType == MovementType::Elastic && (offset.x != 0 || offset.y != 0)) {
        // Springs back: the rest of the way shrinks with the elasticity's time.
        const float k = m_elasticity > 0 ? std::min(1.0f, dt / m_elasticity) : 1.0f;
        Vector2 step = offset * k;
        // The last half unit is taken in one step, as a shrinking step alone would only creep
        // towards the edge. With dt 0.02 and elasticity 0.1, an offset of 50 moves by 10, while
        // one of 0.6 is closed at once.
        if (std::abs(offset.x - step.x) < 0.5f) step.x = offset.x;
        if (std::abs(offset.y - step.y) < 0.5f) step.y = offset.y;
        pos = pos + step;
        m_velocity = {};
    } else if (m_inertia && (m_velocity.x != 0 || m_velocity.y != 0)) {
        // The power makes the slowdown depend on elapsed time, not frame count: at a rate of
        // 0.135, a speed of 500 falls to 67.5 after one second. Speeds below 1 are then cut to 0
        // so that the motion ends.
        m_velocity = m_velocity * std::pow(m_decelerationRate, dt);
        if (std::abs(m_velocity.x) < 1) m_velocity.x = 0;
        if (std::abs(m_velocity.y) < 1) m_velocity.y = 0;
        pos = pos + m_velocity * dt;
        if (m_movementType == MovementType::Clamped) {
            const Vector2 off = CalculateOffset(pos - c->anchoredPosition());
            // Reaching an edge stops that axis only; the other one keeps gliding.
            if (off.x != 0) m_velocity.x = 0;
            if (off.y != 0) m_velocity.y = 0;
            pos = pos + off;
        }
    } else {
        return;
    }
    SetContentAnchoredPosition(pos);
}

}  // namespace engine
