#pragma once
// A transform with a rectangle, placed inside its parent's rectangle by
// anchors (fractions of the parent's size), a pivot (fraction of its own
// size), a size delta (own size minus the anchors' span) and an anchored
// position (the pivot's offset from the anchors' reference point).
//
// The anchored position is the placement's source; the local position (x, y)
// follows it whenever the rectangle is read. A local or world position written
// directly (a move tween, a re-parent that keeps the world placement) is taken
// over into the anchored position at the next read. Coordinates: x right, y
// up, in the parent's units. Main thread only.
//
// Template values: "m_anchorMin", "m_anchorMax", "m_pivot", "m_sizeDelta",
// "m_anchoredPosition" ([x, y] each). A rect transform added to an object
// takes the place of its plain transform; an object's "position" in a
// template does not place a rect transform (its anchored position does).

#include "engine/Object.h"

namespace engine {

class RectTransform : public Transform {
public:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    Vector2 m_anchoredPosition;

    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(Vector2 v) { Sync(); m_anchorMin = v; Sync(true); }
    void SetAnchorMax(Vector2 v) { Sync(); m_anchorMax = v; Sync(true); }
    void SetPivot(Vector2 v) { Sync(); m_pivot = v; Sync(true); }
    void SetSizeDelta(Vector2 v) { Sync(); m_sizeDelta = v; Sync(true); }
    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 p);
    // Anchored position with the local z.
    Vector3 anchoredPosition3D();
    void SetAnchoredPosition3D(Vector3 p);
    // offsetMin: lower-left corner from the lower-left anchor; offsetMax: upper-right from upper-right.
    Vector2 offsetMin();
    Vector2 offsetMax();
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis (0 x, 1 y), keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own space (origin at the pivot).
    Rect rect() const;
    // The rectangle in screen units (axis-aligned bounds of the four corners).
    Rect worldRect();
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]);

    // The parent's rect transform, or null.
    RectTransform* parentRect() const;
    // Brings the local positions of this transform and its ancestors up to
    // date with their anchored positions.
    void SyncChain();
    // The same for a whole tree below `root`.
    static void SyncTree(Transform* root);

    void LoadEditorValues(const nlohmann::json& values) override;

private:
    // Reference point of the anchors in the parent's space, for this pivot.
    Vector2 AnchorReference() const;
    // Takes over an outside write of the local position, then (with `place`)
    // puts the local position where the anchored position says.
    void Sync(bool place = true);
    Vector2 m_written;       // the local (x, y) this transform last wrote
    bool m_placed = false;   // m_written is valid
};

}  // namespace engine
