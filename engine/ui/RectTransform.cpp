/*
 * Works out a rectangle from the parent's rectangle and keeps two forms of its placement in step:
 * the anchored position and the inherited local position. Sync is where they meet: it compares the
 * local position with the one it last wrote, takes a difference as an outside move, and then
 * writes the local position afresh. Reads in world space run SyncChain first, because a corner
 * depends on the ancestors' positions as well.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/TypeRegistry.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::RectTransform, engine::Transform);
MUSEUM_REGISTER_FIELDS(RectTransform, m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta, m_anchoredPosition);

RectTransform* RectTransform::parentRect() const { return dynamic_cast<RectTransform*>(parent()); }

// Recurses up through the rect parents and computes the size anew on each call. With x anchors 0
// and 1, a parent 800 wide and a size delta of -20, the width is 780, and a pivot of 0.5 puts x at
// -390. Under a plain transform the size is the size delta alone.
Rect RectTransform::rect() const {
    Vector2 size = m_sizeDelta;
    if (RectTransform* p = parentRect()) {
        const Rect pr = p->rect();
        size.x += (m_anchorMax.x - m_anchorMin.x) * pr.width;
        size.y += (m_anchorMax.y - m_anchorMin.y) * pr.height;
    }
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    const Rect pr = p->rect();
    // On x, anchors 0 and 1 in a parent spanning -400 to 400 give those two edges; a pivot of 0.25
    // then yields -400 + 800 * 0.25 = -200.
    const float minX = pr.x + m_anchorMin.x * pr.width, minY = pr.y + m_anchorMin.y * pr.height;
    const float maxX = pr.x + m_anchorMax.x * pr.width, maxY = pr.y + m_anchorMax.y * pr.height;
    // The pivot's share of the anchors' span (zero when they meet).
    return {minX + (maxX - minX) * m_pivot.x, minY + (maxY - minY) * m_pivot.y};
}

void RectTransform::Sync(bool place) {
    const Vector2 local{m_localPosition.x, m_localPosition.y};
    const Vector2 ref = AnchorReference();
    // Until the first placement m_written means nothing, so a differing local position is ignored
    // and then overwritten below.
    if (m_placed && !(local == m_written)) m_anchoredPosition = local - ref;
    if (!place) return;
    m_localPosition.x = ref.x + m_anchoredPosition.x;
    m_localPosition.y = ref.y + m_anchoredPosition.y;
    m_written = {m_localPosition.x, m_localPosition.y};
    m_placed = true;
}

void RectTransform::SyncChain() {
    if (RectTransform* p = parentRect()) p->SyncChain();
    Sync();
}

// Plain transforms are passed through, so rects further down are still reached.
void RectTransform::SyncTree(Transform* root) {
    if (!root) return;
    if (auto* r = dynamic_cast<RectTransform*>(root)) r->Sync();
    for (Transform* child : root->children()) SyncTree(child);
}

Vector2 RectTransform::anchoredPosition() {
    Sync();
    return m_anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Sync(false);
    m_anchoredPosition = p;
    Sync();
}

Vector3 RectTransform::anchoredPosition3D() {
    const Vector2 p = anchoredPosition();
    return {p.x, p.y, m_localPosition.z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 p) {
    SetAnchoredPosition({p.x, p.y});
    m_localPosition.z = p.z;
}

Vector2 RectTransform::offsetMin() {
    const Vector2 ap = anchoredPosition();
    return {ap.x - m_sizeDelta.x * m_pivot.x, ap.y - m_sizeDelta.y * m_pivot.y};
}

Vector2 RectTransform::offsetMax() {
    const Vector2 ap = anchoredPosition();
    return {ap.x + m_sizeDelta.x * (1 - m_pivot.x), ap.y + m_sizeDelta.y * (1 - m_pivot.y)};
}

// Reads the upper-right offset first and holds it while size and position are recomputed. On x,
// with the right offset at 60 and a pivot of 0.5, a new left offset of -20 gives size 80 and
// anchored position 20.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 max = offsetMax();
    Sync(false);
    m_sizeDelta = {max.x - v.x, max.y - v.y};
    m_anchoredPosition = {v.x + m_sizeDelta.x * m_pivot.x, v.y + m_sizeDelta.y * m_pivot.y};
    Sync();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 min = offsetMin();
    Sync(false);
    m_sizeDelta = {v.x - min.x, v.y - min.y};
    m_anchoredPosition = {min.x + m_sizeDelta.x * m_pivot.x, min.y + m_sizeDelta.y * m_pivot.y};
    Sync();
}

// Solves the size formula of rect() for the size delta: 500 wanted in a parent 800 wide with
// anchors 0.25 and 0.75 gives 500 - 400 = 100. An axis other than 0 is taken as y.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Sync(false);
    float parentSize = 0;
    if (RectTransform* p = parentRect()) parentSize = axis == 0 ? p->rect().width : p->rect().height;
    if (axis == 0)
        m_sizeDelta.x = size - parentSize * (m_anchorMax.x - m_anchorMin.x);
    else
        m_sizeDelta.y = size - parentSize * (m_anchorMax.y - m_anchorMin.y);
    Sync();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
    SyncChain();
    const Rect r = rect();
    out[0] = TransformPoint({r.x, r.y, 0});
    out[1] = TransformPoint({r.x, r.y + r.height, 0});
    out[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = TransformPoint({r.x + r.width, r.y, 0});
}

Rect RectTransform::worldRect() {
    Vector3 c[4];
    GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void RectTransform::LoadEditorValues(const nlohmann::json& values) {
    ApplyFieldValues(*this, values);
    // A template's anchored position wins over the local position it may carry.
    if (values.contains("m_anchoredPosition")) {
        // Recording the present local position as already written keeps the next Sync from taking
        // it for an outside move and replacing the loaded anchored position.
        m_written = {m_localPosition.x, m_localPosition.y};
        m_placed = true;
    }
}

}  // namespace engine
