/*
 * Keeps the input state of the current frame apart from the changes waiting for the next one. The
 * Inject calls for keys, buttons and touches only record what is pending; Internal_BeginFrame
 * compares that with what is held, derives the down and up edges and empties the pending part. The
 * mouse position has no pending copy and changes at once.
 */
#include "engine/Input.h"

#include <map>
#include <set>

namespace engine {
namespace {

struct State {
    std::set<std::string> held, down, up;
    // One entry per key: a later injection before the next frame replaces the earlier one, so down
    // followed by up on a released key yields no edge.
    std::map<std::string, bool> pendingKeys;
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};
    bool mouseUp[3] = {false, false, false};
    std::map<int, bool> pendingMouse;
    Vector2 mouse;
    std::vector<Touch> touches, pendingTouches;
    bool touchesPending = false;
};

State& st() {
    static State s;
    return s;
}

bool validButton(int b) { return b >= 0 && b < 3; }

}  // namespace

bool Input::GetKey(const std::string& k) { return st().held.count(k) != 0; }
bool Input::GetKeyDown(const std::string& k) { return st().down.count(k) != 0; }
bool Input::GetKeyUp(const std::string& k) { return st().up.count(k) != 0; }
bool Input::GetMouseButton(int b) { return validButton(b) && st().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return validButton(b) && st().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return validButton(b) && st().mouseUp[b]; }
Vector2 Input::mousePosition() { return st().mouse; }
int Input::touchCount() { return static_cast<int>(st().touches.size()); }
Touch Input::GetTouch(int i) {
    if (i < 0 || i >= touchCount()) return Touch{};
    return st().touches[static_cast<size_t>(i)];
}

void Input::InjectKey(const std::string& key, bool down) { st().pendingKeys[key] = down; }
void Input::InjectMouseButton(int button, bool down) {
    if (validButton(button)) st().pendingMouse[button] = down;
}
void Input::InjectMousePosition(Vector2 p) { st().mouse = p; }
void Input::InjectTouches(std::vector<Touch> touches) {
    st().pendingTouches = std::move(touches);
    // Tells an injected empty list, which removes the current touches, from no injection, which
    // keeps them.
    st().touchesPending = true;
}

void Input::Internal_BeginFrame() {
    State& s = st();
    // Edges last one frame, so they are cleared before the pending changes are applied. Injecting
    // down for a key already held gives no second GetKeyDown.
    s.down.clear();
    s.up.clear();
    for (auto& [k, d] : s.pendingKeys) {
        bool was = s.held.count(k) != 0;
        if (d && !was) { s.held.insert(k); s.down.insert(k); }
        if (!d && was) { s.held.erase(k); s.up.insert(k); }
    }
    s.pendingKeys.clear();
    for (int b = 0; b < 3; ++b) s.mouseDown[b] = s.mouseUp[b] = false;
    for (auto& [b, d] : s.pendingMouse) {
        if (d && !s.mouseHeld[b]) s.mouseDown[b] = true;
        if (!d && s.mouseHeld[b]) s.mouseUp[b] = true;
        s.mouseHeld[b] = d;
    }
    s.pendingMouse.clear();
    if (s.touchesPending) {
        s.touches = std::move(s.pendingTouches);
        s.pendingTouches.clear();
        s.touchesPending = false;
    }
}

void Input::Internal_EndFrame() {}

void Input::Internal_Reset() {
    st() = State{};
    EventSystem::Internal_Reset();
}

}  // namespace engine
