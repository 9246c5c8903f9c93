#pragma once
// The UI event system: the on/off switch, the graphic raycast, pointer
// injection and the selected object.
//
// A pointer press, move, release or scroll at a screen position raycasts the
// graphics (UIDrawList order, topmost first) of canvases that have a
// GraphicRaycaster, skipping graphics that are no raycast target, lie
// outside a mask above them, sit under a canvas group that blocks no
// raycasts, or are refused by an ICanvasRaycastFilter at or above them. The
// events then go to the handlers found from the topmost hit up through its
// parents, with the rules of a touch screen: a press goes to the first down
// handler (else the first click handler); moving the pressed pointer by
// pixelDragThreshold starts a drag on the first drag handler, which cancels
// the press of another object (it gets its up, and no click); the release
// sends up to the pressed object, click when the release is over the same
// click handler, drop and end-drag when dragging, then exit (the finger lifts).
//
// Injection at a widget's scene path aims at the centre of its screen
// rectangle and goes through the same raycast, so whatever covers the widget
// takes the pointer. While the switch is off every injection does nothing.
// Handlers run inside the engine's guard. Main thread only.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem {
public:
    static bool IsEnabled() { return s_enabled; }
    static void SetEnabled(bool on) { s_enabled = on; }

    // Every graphic under the point, topmost first (empty while switched off too).
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // The topmost hit's object, or null.
    static GameObject* RaycastTop(Vector2 screenPoint);

    // ---- pointer injection at a screen position (pixels, origin lower-left)
    static void PointerDown(Vector2 position, int pointerId = 0);
    static void PointerMove(Vector2 position, int pointerId = 0);
    static void PointerUp(Vector2 position, int pointerId = 0);
    // Down and up at one place; the object whose click handler ran, or null.
    static GameObject* Click(Vector2 position, int pointerId = 0);
    // Down at `from`, `steps` moves to `to`, up at `to`.
    static void Drag(Vector2 from, Vector2 to, int steps = 5, int pointerId = 0);
    // A scroll wheel or two-finger scroll over the point (y up is positive).
    static void Scroll(Vector2 position, Vector2 delta);

    // ---- injection at a widget found by its scene path ("Canvas/Window/Ok")
    // The centre of the live, active object's screen rectangle; nothing when
    // the path is unknown, inactive or has no rect transform.
    static std::optional<Vector2> ScreenPointOf(std::string_view path);
    // Click at the widget's centre; the object whose click handler ran, or
    // null (an unknown path logs a warning).
    static GameObject* ClickAt(std::string_view path);
    static bool PointerDownAt(std::string_view path);
    static bool PointerUpAt(std::string_view path);
    // Drag from the widget's centre by `delta` pixels.
    static bool DragAt(std::string_view path, Vector2 delta, int steps = 5);
    static bool ScrollAt(std::string_view path, Vector2 delta);

    // ---- text input goes to the selected input field
    static void InjectText(std::string_view text);
    static void InjectBackspace();
    static void InjectSubmit();

    // ---- selection
    static GameObject* currentSelectedGameObject();
    static void SetSelectedGameObject(GameObject* go);

    // The pointer's event data (null before its first event).
    static const PointerEventData* GetPointer(int pointerId = 0);
    // Screen pixels a pressed pointer moves before a drag begins.
    static inline float pixelDragThreshold = 10;

    // Forgets pointers and selection and switches on (tests, engine reset).
    static void Internal_Reset();

private:
    static inline bool s_enabled = true;
};

// The first object at or above `go` with an enabled component of handler
// interface T, and that component; null when none.
template <class T>
T* FindEventHandler(GameObject* go, GameObject** owner = nullptr) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            if (c->IsDestroyed()) continue;
            auto* h = dynamic_cast<T*>(c.get());
            if (!h) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            if (owner) *owner = t->gameObject();
            return h;
        }
    return nullptr;
}

}  // namespace engine
