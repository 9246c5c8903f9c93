#pragma once
// The scene-object pool: objects made from templates (given, or loaded by
// logical name through the resource manager) and recycled instead of
// destroyed. Objects handed out are kept in the create pool under their pool
// name; parking one (deactivated, or moved out of view) under the root
// "ObjectPool" moves it to the recycle pool, from which the next request for
// that name takes it again.
//
// Pools hold weak handles: an object destroyed by other means (while parked
// or handed out) leaves its pool at the next look. An object taken from the
// recycle pool leaves it, so no parked object is handed out twice. Each
// object made by name holds the one reference its load took; the manager
// gives it back under that load's name when it destroys the object. Main
// thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Template;
}

class SceneObjectManager {
public:
    using NamePool = std::map<int, engine::Ref<engine::GameObject>>;  // by instance id
    using Pools = std::map<std::string, NamePool>;

    static inline engine::Vector3 s_OutOfRange{9000, 9000, 9000};

    // The root "ObjectPool", made when missing (and kept across scene loads while playing).
    static engine::Transform* PoolParent();
    static Pools& GetCreatePool();
    static Pools& GetRecyclePool();

    // Loads the template of that logical name and instantiates it. Throws
    // std::runtime_error "CreateSceneObject error dont find :" + name when
    // the load yields nothing.
    static engine::GameObject* NewObject(const std::string& name, engine::GameObject* parent = nullptr);
    // A copy of the template under the parent (or at the scene root), named
    // as the template. Throws std::invalid_argument
    // "CreateSceneObject error : blueprint  is null" for no template.
    static engine::GameObject* ObjectInstantiate(const engine::Template* blueprint,
                                                 engine::GameObject* parent = nullptr);

    // Whether either pool holds an object of that name; an empty name logs
    // "SceneObjectManager objectName is null!" and answers false.
    static bool IsExist(const std::string& objectName);
    static bool IsExist(engine::GameObject* go);

    // Always a new object.
    static engine::GameObject* CreateObject(const std::string& name, engine::GameObject* parent = nullptr,
                                            bool isSetActive = true);
    static engine::GameObject* CreateObject(const engine::Template* blueprint, engine::GameObject* parent = nullptr,
                                            bool isSetActive = true);
    // A parked object of that name when there is one, else a new one.
    static engine::GameObject* CreateObjectByPool(const std::string& name, engine::GameObject* parent = nullptr,
                                                  bool isSetActive = true);
    static engine::GameObject* CreateObjectByPool(const engine::Template* blueprint,
                                                  engine::GameObject* parent = nullptr, bool isSetActive = true);
    static engine::GameObject* GetNewObject(bool isAlwaysNew, const std::string& objName,
                                            const engine::Template* blueprint, engine::GameObject* parent,
                                            bool isSetActive);

    // Parks the object (a second park logs
    // "DestroySceneObjectByPool:-> Repeat Destroy SceneObject !" + object).
    static void DestroyObjectByPool(engine::GameObject* go, bool isSetInactive = true);
    // Parks it after `time` seconds of game time, when it still exists then.
    static void DestroyObjectByPool(engine::GameObject* go, float time);
    // Destroys it (at the end of the frame) and gives back its template load.
    static void DestroyObject(engine::GameObject* go);
    // Destroys every parked object (the memory monitor's low-memory sweep).
    static void CleanPool();
    static void CleanPoolByName(const std::string& name);

    // The pool name of an object name: every "(Clone)" removed.
    static std::string PoolName(std::string name);

    // Empties the pools and forgets the loads (tests; the objects stay).
    static void ResetForTests();

private:
    static void Prune(NamePool& pool);
    static void PruneAll(Pools& pools);
    static void GiveBackLoad(engine::GameObject* go);
    static void DestroyParked(engine::GameObject* go);
};
