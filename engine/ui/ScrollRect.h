#pragma once
// A scroll view: the content rect moves inside the viewport, by drags (the
// pointer's movement in canvas units) and by scroll deltas (× sensitivity),
// horizontally and/or vertically. Clamped keeps the content inside the
// viewport's bounds; Elastic lets a drag pull it out (with growing
// resistance) and brings it back after release; Unrestricted does neither.
// Inertia is off unless set: with it on, a released drag keeps its speed,
// slowed by the deceleration rate each second. onValueChanged reports the
// normalized position (0 = left/bottom, 1 = right/top) whenever the content
// moves. Main thread only.
//
// Template values: "m_content", "m_viewport" (paths from this object; an
// empty viewport is this object), "m_horizontal", "m_vertical",
// "m_movementType", "m_elasticity", "m_inertia", "m_decelerationRate",
// "m_scrollSensitivity".

#include <string>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    std::string m_content;
    std::string m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = false;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 1;

    UIEvent<Vector2> onValueChanged;

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    RectTransform* viewport() const;
    bool horizontal() const { return m_horizontal; }
    bool vertical() const { return m_vertical; }
    MovementType movementType() const { return m_movementType; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }
    bool isDragging() const { return m_dragging; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    void Awake() override;
    void LateUpdate() override;

protected:
    // Moves the content to an anchored position; reports the change.
    virtual void SetContentAnchoredPosition(Vector2 position);
    // How far the content must move (in its parent's units) to lie inside
    // the viewport's bounds, were it moved by `delta`.
    Vector2 CalculateOffset(Vector2 delta);
    // Screen pixels per content unit.
    float UnitScale() const;

private:
    Ref<RectTransform> m_contentRef;
    Ref<RectTransform> m_viewRef;
    Vector2 m_pointerStart;
    Vector2 m_contentStart;
    Vector2 m_prevPosition;
    Vector2 m_velocity;
    bool m_dragging = false;
};

}  // namespace engine
