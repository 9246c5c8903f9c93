#pragma once
// Pointer event data and the handler interfaces. A component receives a
// pointer event by deriving from the handler interface; the event system
// sends each event to the first object, from the hit object up through its
// parents, that has an enabled handler of that kind. Main thread only.

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Canvas;
class Graphic;

// One graphic under a screen point, topmost first in a raycast's results.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;  // valid during the call that produced it
    Canvas* canvas = nullptr;    // the sorting canvas
    int order = 0;               // position in the draw order (higher is on top)
    Vector2 screenPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;       // screen pixels, origin lower-left
    Vector2 delta;          // since the last event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool used = false;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;     // object that took the press
    Ref<GameObject> rawPointerPress;  // object hit at the press
    Ref<GameObject> pointerDrag;      // object that takes the drag
    Ref<GameObject> pointerClick;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& e) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect() = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect() = 0;
};

}  // namespace engine
