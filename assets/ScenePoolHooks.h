#pragma once
// The scene-object pool's operations that this library calls, until the
// pool is built: creating an object from its logical name through the pool,
// giving one back (parked active or inactive), and cleaning the pool. The
// pool fills the slots at start-up; an empty slot does nothing (creates
// nothing). Main thread only.

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

struct ScenePoolHooks {
    // (logical name, parent, active) -> the object, or null.
    static inline std::function<engine::GameObject*(const std::string& name, engine::GameObject* parent, bool active)>
        CreateObjectByPool;
    // (object, park active)
    static inline std::function<void(engine::GameObject* obj, bool isActive)> DestroyObjectByPool;
    static inline std::function<void()> CleanPool;

    static void Clear() {
        CreateObjectByPool = nullptr;
        DestroyObjectByPool = nullptr;
        CleanPool = nullptr;
    }
};
