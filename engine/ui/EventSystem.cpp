/*
 * Turns injected pointer, scroll and text input into calls on UI handlers. A position is
 * hit-tested against the draw list; the topmost graphic then decides which objects are hovered,
 * selected, pressed, clicked or dragged. PointerDown records the targets in the pointer's event
 * data, PointerMove and PointerUp act on them, and PointerUp clears them, so calls for one id
 * should come in that order. Click, Drag and the calls taking a path are built from these steps.
 * Pointers, selection and last click live in one shared state that Internal_Reset replaces.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <map>

#include "engine/GuardedCall.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIValues.h"

namespace engine {

namespace {

struct State {
    // Keyed by pointer id. Entries outlive a release, and std::map keeps references valid on
    // insertion, so the event data held during a handler call survives input sent for a new id.
    std::map<int, PointerEventData> pointers;
    Ref<GameObject> selected;
    Ref<GameObject> lastClick;  // the object the last release clicked
};

State& st() {
    static State s;
    return s;
}

// An enabled raycaster on any canvas from the graphic's own up to the root is enough.
bool hasRaycaster(const Graphic* g) {
    for (Canvas* c = g->canvas(); c; c = Canvas::Of(c->transform()->parent()))
        for (GraphicRaycaster* r : c->gameObject()->GetComponents<GraphicRaycaster>())
            if (r->enabled()) return true;
    return false;
}

// Filters on the graphic's object and on all its ancestors must accept the point, so one on a
// parent can block a whole subtree. Disabled filters have no say.
bool filtersPass(const Graphic* g, Vector2 p) {
    for (Transform* t = g->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            auto* f = dynamic_cast<ICanvasRaycastFilter*>(c.get());
            if (!f || c->IsDestroyed()) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) continue;
            if (!f->IsRaycastLocationValid(p)) return false;
        }
    return true;
}

// Calls the handler that FindEventHandler picks for go and returns the object owning it, so the
// caller can remember who took the event.
template <class T, class F>
GameObject* executeHierarchy(GameObject* go, F&& call) {
    GameObject* owner = nullptr;
    T* h = FindEventHandler<T>(go, &owner);
    if (!h) return nullptr;
    GuardedCall([&] { call(*h); }, c_logAsException);
    return owner;
}

// Sends to `go` itself only, when it has an enabled handler.
template <class T, class F>
bool execute(GameObject* go, F&& call) {
    if (!go) return false;
    bool sent = false;
    for (const auto& c : go->components()) {
        auto* h = dynamic_cast<T*>(c.get());
        // Checked just before each call, so a component that an earlier handler destroyed or
        // disabled is skipped.
        if (!h || c->IsDestroyed()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        GuardedCall([&] { call(*h); }, c_logAsException);
        sent = true;
    }
    return sent;
}

std::vector<GameObject*> chainOf(GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
    return out;
}

// Exit to the objects the pointer left, enter to those it reached.
void updateHover(PointerEventData& e, GameObject* now) {
    GameObject* before = e.pointerEnter.get();
    if (before == now) return;
    // Objects in both chains hear nothing: moving between two buttons of one panel sends an exit
    // to the first and an enter to the second, none to the panel.
    const auto oldChain = chainOf(before), newChain = chainOf(now);
    auto contains = [](const std::vector<GameObject*>& v, GameObject* g) {
        return std::find(v.begin(), v.end(), g) != v.end();
    };
    // Exits run from the innermost object outwards while pointerEnter still names the old object;
    // enters run from the outermost inwards with the new one set.
    for (GameObject* g : oldChain)
        if (!contains(newChain, g)) execute<IPointerExitHandler>(g, [&](auto& h) { h.OnPointerExit(e); });
    e.pointerEnter = Ref<GameObject>(now);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!contains(oldChain, *it)) execute<IPointerEnterHandler>(*it, [&](auto& h) { h.OnPointerEnter(e); });
}

RaycastResult topHit(Vector2 p) {
    auto hits = EventSystem::RaycastAll(p);
    return hits.empty() ? RaycastResult{} : hits.front();
}

// A press where no select handler is found leaves owner null and so clears the selection.
void selectFor(GameObject* hit) {
    GameObject* owner = nullptr;
    FindEventHandler<ISelectHandler>(hit, &owner);
    if (owner != st().selected.get()) EventSystem::SetSelectedGameObject(owner);
}

}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) {
    std::vector<RaycastResult> out;
    if (!s_enabled) return out;
    const auto items = UIDrawList::Build();
    // Walked from the end, so the graphic drawn last comes first in the result; topHit relies on
    // this.
    for (size_t i = items.size(); i-- > 0;) {
        const UIDrawItem& it = items[i];
        Graphic* g = it.graphic;
        // The rectangle tests come first because they are cheap; the checks that climb the
        // hierarchy run only for graphics under the point.
        if (!g->raycastTarget() || !it.rect.Contains(p)) continue;
        if (it.clipped && !it.clip.Contains(p)) continue;
        if (!hasRaycaster(g) || !CanvasGroup::GroupsBlockRaycasts(g->transform())) continue;
        if (!g->Raycast(p) || !filtersPass(g, p)) continue;
        RaycastResult r;
        r.gameObject = Ref<GameObject>(g->gameObject());
        r.graphic = g;
        r.canvas = it.canvas;
        r.order = static_cast<int>(i);
        r.screenPosition = p;
        out.push_back(r);
    }
    return out;
}

GameObject* EventSystem::RaycastTop(Vector2 p) { return topHit(p).gameObject.get(); }

void EventSystem::PointerDown(Vector2 pos, int id) {
    if (!s_enabled) return;
    Input::InjectMousePosition(pos);
    PointerEventData& e = st().pointers[id];
    e.pointerId = id;
    // Must be worked out before position is overwritten on the next line.
    e.delta = pos - e.position;
    e.position = pos;
    e.pressPosition = pos;
    e.eligibleForClick = true;
    e.used = false;
    e.dragging = false;
    e.pointerCurrentRaycast = topHit(pos);
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    GameObject* hit = e.pointerCurrentRaycast.gameObject.get();
    // Hover is brought up to date first, so an object pressed without a preceding move still gets
    // its enter before the down.
    updateHover(e, hit);
    selectFor(hit);
    GameObject* pressed = executeHierarchy<IPointerDownHandler>(hit, [&](auto& h) { h.OnPointerDown(e); });
    GameObject* clickOwner = nullptr;
    FindEventHandler<IPointerClickHandler>(hit, &clickOwner);
    // An object that handles clicks but not presses still counts as pressed; PointerUp sends no
    // click without a pressed object.
    if (!pressed) pressed = clickOwner;
    const float now = Time::unscaledTime;
    if (pressed && pressed == e.pointerPress.get() && now - e.clickTime < 0.3f)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.clickTime = now;
    e.pointerPress = Ref<GameObject>(pressed);
    e.rawPointerPress = Ref<GameObject>(hit);
    // Kept for PointerUp, which clicks only if the release finds this same object.
    e.pointerClick = Ref<GameObject>(clickOwner);
    GameObject* dragOwner = nullptr;
    FindEventHandler<IDragHandler>(hit, &dragOwner);
    e.pointerDrag = Ref<GameObject>(dragOwner);
    // Sent at the press itself, before any movement; OnBeginDrag waits for the threshold.
    if (dragOwner)
        execute<IInitializePotentialDragHandler>(dragOwner, [&](auto& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::PointerMove(Vector2 pos, int id) {
    if (!s_enabled) return;
    Input::InjectMousePosition(pos);
    PointerEventData& e = st().pointers[id];
    e.pointerId = id;
    e.delta = pos - e.position;
    e.position = pos;
    e.pointerCurrentRaycast = topHit(pos);
    updateHover(e, e.pointerCurrentRaycast.gameObject.get());
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    if (!e.dragging) {
        // Measured from the press and not from the last position, so many small moves add up to a
        // drag.
        const Vector2 d = pos - e.pressPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y) < pixelDragThreshold) return;
        execute<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    // When another object takes the drag, as when a list is dragged by a button inside it, the
    // pressed one gets its up now and can no longer be clicked. Clearing pointerPress keeps
    // PointerUp from sending a second up. If one object has both roles, the press stays and a
    // release over it can still click.
    if (GameObject* press = e.pointerPress.get(); press && press != drag) {
        execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Read again because the handlers called above may have destroyed the dragged object.
    if (GameObject* d = e.pointerDrag.get()) execute<IDragHandler>(d, [&](auto& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(Vector2 pos, int id) {
    if (!s_enabled) return;
    PointerEventData& e = st().pointers[id];
    // A release elsewhere counts as a move first, so hover and drag catch up. This has to precede
    // reading pointerPress, which the move may clear.
    if (!(pos == e.position)) PointerMove(pos, id);
    e.delta = {};
    e.pointerCurrentRaycast = topHit(pos);
    GameObject* hit = e.pointerCurrentRaycast.gameObject.get();
    GameObject* press = e.pointerPress.get();
    if (press) execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
    GameObject* clickOwner = nullptr;
    FindEventHandler<IPointerClickHandler>(hit, &clickOwner);
    st().lastClick = nullptr;
    // A click needs a press that is still eligible and the same click owner at press and release;
    // sliding off a button before letting go gives none. A drop is tried only when there was no
    // click.
    if (press && e.eligibleForClick && clickOwner && clickOwner == e.pointerClick.get()) {
        st().lastClick = Ref<GameObject>(clickOwner);
        execute<IPointerClickHandler>(clickOwner, [&](auto& h) { h.OnPointerClick(e); });
    } else if (e.dragging) {
        executeHierarchy<IDropHandler>(hit, [&](auto& h) { h.OnDrop(e); });
    }
    // Comes after the click or drop, so the drop target hears of the drag before its source is
    // told that it ended.
    if (e.dragging)
        if (GameObject* d = e.pointerDrag.get()) execute<IEndDragHandler>(d, [&](auto& h) { h.OnEndDrag(e); });
    e.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerClick = nullptr;
    e.pointerDrag = nullptr;
    e.dragging = false;
    // A release also ends hovering: everything under the pointer gets an exit, and the next press
    // or move enters afresh.
    updateHover(e, nullptr);
}

GameObject* EventSystem::Click(Vector2 pos, int id) {
    if (!s_enabled) return nullptr;
    PointerDown(pos, id);
    PointerUp(pos, id);
    return st().lastClick.get();
}

void EventSystem::Drag(Vector2 from, Vector2 to, int steps, int id) {
    if (!s_enabled) return;
    // Fewer than one step counts as one. From (0, 0) to (100, 0) in 4 steps the moves go to x =
    // 25, 50, 75 and 100, then the release follows.
    if (steps < 1) steps = 1;
    PointerDown(from, id);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, id);
    }
    PointerUp(to, id);
}

void EventSystem::Scroll(Vector2 pos, Vector2 delta) {
    if (!s_enabled) return;
    // A separate event, so scrolling leaves the hover, press and drag state of the stored pointers
    // alone.
    PointerEventData e;
    e.position = pos;
    e.scrollDelta = delta;
    e.pointerCurrentRaycast = topHit(pos);
    executeHierarchy<IScrollHandler>(e.pointerCurrentRaycast.gameObject.get(), [&](auto& h) { h.OnScroll(e); });
}

std::optional<Vector2> EventSystem::ScreenPointOf(std::string_view path) {
    Transform* t = FindScenePath(path);
    if (!t || !t->gameObject()->activeInHierarchy()) return std::nullopt;
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt) return std::nullopt;
    // Must run before worldRect, which would otherwise use canvas sizes from before a screen
    // change.
    UIDrawList::Build();  // places the canvases
    const Rect r = rt->worldRect();
    // The centre: a rect at (100, 50) of size 200x40 gives (200, 70).
    return Vector2{r.x + r.width / 2, r.y + r.height / 2};
}

namespace {
std::optional<Vector2> aim(std::string_view path) {
    auto p = EventSystem::ScreenPointOf(path);
    if (!p) Debug::LogWarning("EventSystem: no active widget at " + std::string(path));
    return p;
}
}  // namespace

GameObject* EventSystem::ClickAt(std::string_view path) {
    auto p = aim(path);
    // Clicks whatever is topmost at the widget's centre, so the returned object can be another one
    // that covers it, or a parent that handles the click.
    return p ? Click(*p) : nullptr;
}

bool EventSystem::PointerDownAt(std::string_view path) {
    auto p = aim(path);
    if (p) PointerDown(*p);
    // True means that the widget was found and is active, not that a handler took the event; the
    // same holds for the other path calls returning bool.
    return p.has_value();
}

bool EventSystem::PointerUpAt(std::string_view path) {
    auto p = aim(path);
    if (p) PointerUp(*p);
    return p.has_value();
}

bool EventSystem::DragAt(std::string_view path, Vector2 delta, int steps) {
    auto p = aim(path);
    if (p) Drag(*p, *p + delta, steps);
    return p.has_value();
}

bool EventSystem::ScrollAt(std::string_view path, Vector2 delta) {
    auto p = aim(path);
    if (p) Scroll(*p, delta);
    return p.has_value();
}

namespace {
InputField* focusedField() {
    GameObject* go = st().selected.get();
    auto* f = go ? go->GetComponent<InputField>() : nullptr;
    // Being selected is not enough: the field must also be focused, otherwise injected text,
    // backspace and submit are dropped.
    return f && f->isFocused() ? f : nullptr;
}
}  // namespace

void EventSystem::InjectText(std::string_view text) {
    if (!s_enabled) return;
    if (InputField* f = focusedField()) f->ProcessText(text);
}

void EventSystem::InjectBackspace() {
    if (!s_enabled) return;
    if (InputField* f = focusedField()) f->ProcessBackspace();
}

void EventSystem::InjectSubmit() {
    if (!s_enabled) return;
    if (InputField* f = focusedField()) f->DeactivateInputField();
}

GameObject* EventSystem::currentSelectedGameObject() { return st().selected.get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = st().selected.get();
    if (old == go) return;
    // Set before the handlers run, so they already see the new selection, and a handler that
    // selects the same object again returns at the check above instead of recursing.
    st().selected = Ref<GameObject>(go);
    if (old) execute<IDeselectHandler>(old, [](auto& h) { h.OnDeselect(); });
    if (go) execute<ISelectHandler>(go, [](auto& h) { h.OnSelect(); });
}

const PointerEventData* EventSystem::GetPointer(int id) {
    auto it = st().pointers.find(id);
    // Null for an id that has had no event yet. The pointer leads into the shared map, so do not
    // keep it across Internal_Reset.
    return it == st().pointers.end() ? nullptr : &it->second;
}

void EventSystem::Internal_Reset() {
    // Drops hover, press and selection without calling exit, up or deselect handlers.
    st() = State{};
    s_enabled = true;
}

}  // namespace engine
