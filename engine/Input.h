#pragma once
// Injected input: keys, mouse buttons and position, touches; and the UI
// event-system switch that gates pointer input to widgets. Tests and tools
// inject; game code reads. Main thread only.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/EventSystem.h"  // the UI event-system switch

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Key state by key name ("a", "space", "escape", "f1"...).
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);  // pressed this frame
    static bool GetKeyUp(const std::string& key);    // released this frame
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);

    // Injection; takes effect for the next frame's reads.
    static void InjectKey(const std::string& key, bool down);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(Vector2 p);
    static void InjectTouches(std::vector<Touch> touches);

    static void Internal_BeginFrame();
    static void Internal_EndFrame();
    static void Internal_Reset();
};

}  // namespace engine
