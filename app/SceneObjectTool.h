#pragma once
// Transform resets for pooled and reparented objects. Main thread only.

namespace engine {
class GameObject;
}

class SceneObjectTool {
public:
    // isLocal: local position and rotation to zero, else world position and
    // rotation to zero; in both cases local scale to one.
    static void ResetTransform(engine::GameObject* go, bool isLocal = true);
    // Moves the child under the parent (world placement kept), then resets it locally.
    static void SetParentAndReset(engine::GameObject* child, engine::GameObject* parent);
};
