/*
 * Hands out scene objects and parks them for reuse. Two maps, keyed by pool name and then instance
 * id, hold the objects in use and the parked ones: GetNewObject moves an object into the first,
 * DestroyObjectByPool into the second, and DestroyObject or a clean-up ends its life. The entries
 * are references that can outlive their object, so they are pruned or tested before use. An object
 * made by name also holds one asset reference, recorded under its instance id and given back when
 * it is destroyed here.
 */
#include "app/SceneObjectManager.h"

#include <stdexcept>

#include "app/PoolObject.h"
#include "app/IResourceProvider.h"
#include "app/Timer.h"
#include "app/Upward.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ScopeGuard.h"
#include "engine/Template.h"

using engine::GameObject;

namespace {

// The map is a local static, built on first use, so callers do not depend on the order in which
// globals are initialised.
SceneObjectManager::Pools& createPools() {
    static SceneObjectManager::Pools p;
    return p;
}

SceneObjectManager::Pools& recyclePools() {
    static SceneObjectManager::Pools p;
    return p;
}

// The logical name each object made by name was loaded under.
std::map<int, std::string>& loadNames() {
    // One entry stands for one asset reference still held. Objects instantiated from a caller's
    // template have none.
    static std::map<int, std::string> names;
    return names;
}

engine::Ref<engine::Transform>& poolParent() {
    static engine::Ref<engine::Transform> t;
    return t;
}

std::string textOf(GameObject* go) { return go->name() + " (GameObject)"; }

}  // namespace

std::string SceneObjectManager::PoolName(std::string name) {
    static const std::string clone = "(Clone)";
    // The search restarts at the beginning after each cut, so repeated marks all go:
    // "Door(Clone)(Clone)" becomes "Door".
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone)) name.erase(at, clone.size());
    return name;
}

engine::Transform* SceneObjectManager::PoolParent() {
    // The parent is created on first use, and again if the earlier one is gone.
    if (engine::Transform* t = poolParent().get()) return t;
    GameObject* go = GameObject::Create("ObjectPool");
    if (engine::Application::isPlaying) GameObject::DontDestroyOnLoad(go);
    poolParent() = engine::Ref<engine::Transform>(go->transform());
    return go->transform();
}

void SceneObjectManager::Prune(NamePool& pool) {
    // Erasing invalidates the current iterator, so the loop continues from the one that erase
    // returns.
    for (auto it = pool.begin(); it != pool.end();) it = it->second ? std::next(it) : pool.erase(it);
}

void SceneObjectManager::PruneAll(Pools& pools) {
    for (auto& [name, pool] : pools) Prune(pool);
}

SceneObjectManager::Pools& SceneObjectManager::GetCreatePool() {
    PruneAll(createPools());
    return createPools();
}

SceneObjectManager::Pools& SceneObjectManager::GetRecyclePool() {
    auto& r = recyclePools();
    PruneAll(r);
    // Names left without a live object are dropped here, whereas GetCreatePool keeps them with an
    // empty map.
    for (auto it = r.begin(); it != r.end();) it = it->second.empty() ? r.erase(it) : std::next(it);
    return r;
}

GameObject* SceneObjectManager::NewObject(const std::string& name, GameObject* parent) {
    std::shared_ptr<engine::Template> blueprint = CallUpward(&IResourceProvider::LoadTemplate, name);
    if (!blueprint) throw std::runtime_error("CreateSceneObject error dont find :" + name);
    // On a throw nothing holds the load: it goes back.
    engine::ScopeGuard giveBack([&name] { CallUpward(&IResourceProvider::DestoryAssetsCounter, name, 1); });
    GameObject* go = ObjectInstantiate(blueprint.get(), parent);
    // The object now exists, so the reference is no longer returned on leaving the scope. The
    // entry below ties it to the instance id for GiveBackLoad.
    giveBack.Dismiss();
    loadNames()[go->GetInstanceID()] = name;
    return go;
}

GameObject* SceneObjectManager::ObjectInstantiate(const engine::Template* blueprint, GameObject* parent) {
    if (!blueprint || blueprint->IsDestroyed())
        throw std::invalid_argument("CreateSceneObject error : blueprint  is null");
    GameObject* go = engine::Instantiate(blueprint, parent ? parent->transform() : nullptr);
    // The instance takes the template's own name, because DestroyObjectByPool later derives the
    // pool from the object's name.
    go->SetName(blueprint->name());
    return go;
}

bool SceneObjectManager::IsExist(const std::string& objectName) {
    if (objectName.empty()) {
        engine::Debug::LogError("SceneObjectManager objectName is null!");
        return false;
    }
    // An object in use counts as well as a parked one, so true does not promise that something can
    // be reused.
    for (Pools* pools : {&recyclePools(), &createPools()}) {
        auto it = pools->find(objectName);
        if (it == pools->end()) continue;
        Prune(it->second);
        if (!it->second.empty()) return true;
    }
    return false;
}

bool SceneObjectManager::IsExist(GameObject* go) { return go && IsExist(go->name()); }

GameObject* SceneObjectManager::CreateObject(const std::string& name, GameObject* parent, bool isSetActive) {
    return GetNewObject(true, name, nullptr, parent, isSetActive);
}

GameObject* SceneObjectManager::CreateObject(const engine::Template* blueprint, GameObject* parent, bool isSetActive) {
    return GetNewObject(true, "", blueprint, parent, isSetActive);
}

GameObject* SceneObjectManager::CreateObjectByPool(const std::string& name, GameObject* parent, bool isSetActive) {
    return GetNewObject(false, name, nullptr, parent, isSetActive);
}

GameObject* SceneObjectManager::CreateObjectByPool(const engine::Template* blueprint, GameObject* parent,
                                                   bool isSetActive) {
    return GetNewObject(false, "", blueprint, parent, isSetActive);
}

GameObject* SceneObjectManager::GetNewObject(bool isAlwaysNew, const std::string& objName,
                                             const engine::Template* blueprint, GameObject* parent, bool isSetActive) {
    // A given name takes precedence over the template's. With neither, the pool name is empty, no
    // branch below creates an object, and the call logs an error and returns null.
    const std::string poolName = !objName.empty() ? objName : blueprint ? blueprint->name() : std::string();
    GameObject* go = nullptr;
    if (isAlwaysNew || !IsExist(poolName)) {
        if (!blueprint && !objName.empty())
            go = NewObject(poolName, parent);
        else if (blueprint && objName.empty())
            go = ObjectInstantiate(blueprint, parent);
    } else if (auto it = recyclePools().find(poolName); it != recyclePools().end() && !it->second.empty()) {
        // IsExist pruned the name's map: the first entry is alive.
        auto first = it->second.begin();
        // The pointer is read before the erase, which destroys the entry holding it.
        go = first->second.get();
        it->second.erase(first);
        if (it->second.empty()) recyclePools().erase(it);
    } else {
        // Reached when the name is known only through objects in use. With one "Door" in the scene
        // and none parked, IsExist answers true, yet a new one has to be made.
        go = blueprint ? ObjectInstantiate(blueprint, parent) : NewObject(poolName, parent);
    }
    if (!go) {
        engine::Debug::LogError("SceneObjectManager 加载失败：" + poolName);
        return nullptr;
    }
    // New and reused objects are both entered here; DestroyObjectByPool looks for this entry when
    // the object comes back.
    createPools()[poolName][go->GetInstanceID()] = engine::Ref<GameObject>(go);
    CallUpward(&IResourceProvider::MarkUseAssets, poolName);
    if (PoolObject* p = go->GetComponent<PoolObject>()) {
        // An exception from the hook is logged and goes no further, so the object is still
        // activated, given its parent and returned.
        try {
            p->OnFetch();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("GetNewObject Error: ") + e.what());
        }
    }
    // Activation follows OnFetch, so a parked inactive object is prepared by its hook before it is
    // switched on. When isSetActive is false the current state is kept, not switched off.
    if (isSetActive) go->SetActive(true);
    // This also takes a reused object out from under the pool's parent.
    go->transform()->SetParent(parent ? parent->transform() : nullptr, true);
    return go;
}

void SceneObjectManager::DestroyObjectByPool(GameObject* go, bool isSetInactive) {
    if (!go || go->IsDestroyed()) return;
    // The pool is chosen by the object's current name. It must still match the name the object was
    // created under, or the lookup in the created pool at the end finds no entry.
    const std::string poolName = PoolName(go->name());
    NamePool& parked = recyclePools()[poolName];
    Prune(parked);
    const int id = go->GetInstanceID();
    // A second call for a parked object stops here, before its name, state or parent changes and
    // before OnRecycle could run twice.
    if (parked.count(id)) {
        engine::Debug::LogError("DestroySceneObjectByPool:-> Repeat Destroy SceneObject !" + textOf(go));
        return;
    }
    parked[id] = engine::Ref<GameObject>(go);
    // The object is either switched off or stays active and is moved to s_OutOfRange.
    if (isSetInactive)
        go->SetActive(false);
    else
        go->transform()->SetPosition(s_OutOfRange);
    go->SetName(poolName);
    go->transform()->SetParent(PoolParent(), true);
    if (PoolObject* p = go->GetComponent<PoolObject>()) p->OnRecycle();
    auto it = createPools().find(poolName);
    if (it != createPools().end() && it->second.count(id)) {
        it->second.erase(id);
    } else {
        engine::Debug::LogError("创建池不存在SceneObject：" + textOf(go) + " 不能回收！");
    }
}

void SceneObjectManager::DestroyObjectByPool(GameObject* go, float time) {
    if (!go) return;
    // The timer keeps a reference instead of the bare pointer, as the object may be destroyed
    // before the delay ends. In that case the callback does nothing.
    engine::Ref<GameObject> handle(go);
    Timer::DelayCallBack(time, TimerCallBack::Bind(go, [handle](const ObjectArray&) {
        if (GameObject* alive = handle.get()) DestroyObjectByPool(alive, true);
    }));
}

void SceneObjectManager::GiveBackLoad(GameObject* go) {
    auto it = loadNames().find(go->GetInstanceID());
    if (it == loadNames().end()) return;
    // The name is copied because the erase destroys the entry. Erasing before the call means that
    // a repeated call finds nothing and the reference goes back only once.
    const std::string name = it->second;
    loadNames().erase(it);
    CallUpward(&IResourceProvider::DestoryAssetsCounter, name, 1);
}

void SceneObjectManager::DestroyObject(GameObject* go) {
    if (!go || go->IsDestroyed()) return;
    // The hook runs while the object is still in its pools; if it throws, neither the pools nor
    // the asset reference have been touched.
    if (PoolObject* p = go->GetComponent<PoolObject>()) p->OnObjectDestroy();
    // Found by instance id, also when its owner renamed it; a parked object
    // destroyed directly leaves the recycle pool too.
    const int id = go->GetInstanceID();
    for (Pools* pools : {&createPools(), &recyclePools()})
        for (auto it = pools->begin(); it != pools->end();) {
            // Erasing by id returns 0 or 1, so a name is dropped only when this object was the
            // last one under it.
            if (it->second.erase(id) && it->second.empty())
                it = pools->erase(it);
            else
                ++it;
        }
    GiveBackLoad(go);
    GameObject::Destroy(go);
}

// Leaves the pools alone: both clean-up methods have already moved the object's entry out of the
// recycle pool.
void SceneObjectManager::DestroyParked(GameObject* go) {
    if (PoolObject* p = go->GetComponent<PoolObject>()) p->OnObjectDestroy();
    GiveBackLoad(go);
    GameObject::Destroy(go);
}

void SceneObjectManager::CleanPool() {
    auto& created = createPools();
    PruneAll(created);
    for (auto it = created.begin(); it != created.end();) it = it->second.empty() ? created.erase(it) : std::next(it);
    auto& parked = recyclePools();
    // Hooks may park or destroy other objects: walk a copy.
    const Pools sweep = std::move(parked);
    // A moved-from map is valid but its content is unspecified. Clearing it ensures that hooks
    // which park objects during the sweep start from an empty pool.
    parked.clear();
    // Each reference is tested only when its turn comes, since the hook of an earlier object may
    // have destroyed a later one.
    for (const auto& [name, pool] : sweep)
        for (const auto& [id, ref] : pool)
            if (GameObject* go = ref.get()) DestroyParked(go);
}

void SceneObjectManager::CleanPoolByName(const std::string& name) {
    engine::Debug::Log("CleanPool :" + name);
    if (auto it = recyclePools().find(name); it != recyclePools().end()) {
        // The map is moved out before its entry is erased, so hooks can park objects under the
        // same name without disturbing this loop.
        const NamePool sweep = std::move(it->second);
        recyclePools().erase(it);
        for (const auto& [id, ref] : sweep)
            if (GameObject* go = ref.get()) DestroyParked(go);
    }
    // Objects in use keep their entries; the name goes only when no live one is left.
    if (auto it = createPools().find(name); it != createPools().end()) {
        Prune(it->second);
        if (it->second.empty()) createPools().erase(it);
    }
}

// Only the records are forgotten: no scene object is destroyed, no hook runs and no asset
// reference is given back.
void SceneObjectManager::ResetForTests() {
    createPools().clear();
    recyclePools().clear();
    loadNames().clear();
    poolParent() = nullptr;
}
