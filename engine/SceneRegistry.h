#pragma once
// Internal bookkeeping of the live scene, shared by the scene objects and the
// frame loop. Not for use outside engine/.

#include <memory>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Behaviour;
class Transform;

struct SceneRegistry {
    std::vector<std::shared_ptr<GameObject>> objects;  // creation order
    std::vector<Transform*> roots;                     // root order = sibling order
    std::vector<std::weak_ptr<Behaviour>> behaviours;  // creation order
    std::vector<std::weak_ptr<GameObject>> pendingObjects;
    std::vector<std::weak_ptr<Component>> pendingComponents;

    static SceneRegistry& Get();
    void FlushDestroys();
    void DestroyAll();
};

}  // namespace engine
