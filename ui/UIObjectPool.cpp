/*
 * Keeps parked objects in s_parked, keyed by logical name, and reuses them before loading a
 * template. An object's own name is the link back to its list: creation sets it, and parking or
 * destroying derives the key from it. Code that renames a pooled object therefore sends it to
 * another list and gives back the wrong template reference.
 */
#include "ui/UIObjectPool.h"

#include <algorithm>

#include "app/Timer.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace {

std::string PoolName(std::string name) {
    const std::string clone = "(Clone)";
    // Removes every "(Clone)", so "Item(Clone)(Clone)" becomes "Item", the key used when the
    // object was requested.
    for (size_t pos; (pos = name.find(clone)) != std::string::npos;) name.erase(pos, clone.size());
    return name;
}

engine::Transform* ParkingParent() {
    engine::GameObject* root = engine::GameObject::Find("ObjectPool");
    if (!root) {
        root = engine::GameObject::Create("ObjectPool");
        // The parent outlives scene changes, and the parked objects under it do too.
        engine::GameObject::DontDestroyOnLoad(root);
    }
    return root->transform();
}

}  // namespace

engine::GameObject* UIObjectPool::CreateObjectByPool(const std::string& name, engine::GameObject* parent,
                                                     bool isSetActive) {
    engine::GameObject* go = nullptr;
    auto& parked = s_parked[name];
    // Takes the oldest entry first and drops dead ones on the way, until a live object turns up or
    // the list is empty.
    while (!go && !parked.empty()) {
        go = parked.front().get();  // a destroyed parked object has left the pool
        parked.erase(parked.begin());
    }
    if (!go) {
        std::shared_ptr<engine::Template> t;
        if (ResourcesConfigManager::GetIsExitRes(name)) t = ResourceManager::Load<engine::Template>(name);
        if (!t) throw std::runtime_error("CreateSceneObject error dont find :" + name);
        try {
            go = engine::Instantiate(t.get(), parent ? parent->transform() : nullptr);
        } catch (...) {
            // No object exists that could give this load back later, so it is given back here.
            ResourceManager::DestoryAssetsCounter(name, 1);
            throw;
        }
        go->SetName(name);
    } else {
        go->transform()->SetParent(parent ? parent->transform() : nullptr, true);
    }
    // With false the state is left as it is: a reused object that was parked inactive stays
    // inactive.
    if (isSetActive) go->SetActive(true);
    return go;
}

void UIObjectPool::DestroyObjectByPool(engine::GameObject* go, bool isSetInactive) {
    if (!go) return;
    const std::string name = PoolName(go->name());
    auto& parked = s_parked[name];
    const engine::Ref<engine::GameObject> ref(go);
    // Parking the same object twice would let two later requests receive it.
    if (std::find(parked.begin(), parked.end(), ref) != parked.end()) {
        engine::Debug::LogError("DestroySceneObjectByPool:-> Repeat Destroy SceneObject !" + go->name());
        return;
    }
    parked.push_back(ref);
    if (isSetInactive)
        go->SetActive(false);
    else
        go->transform()->SetPosition({9000, 9000, 9000});
    go->SetName(name);
    go->transform()->SetParent(ParkingParent(), true);
}

void UIObjectPool::DestroyObjectByPool(engine::GameObject* go, float time) {
    engine::Ref<engine::GameObject> ref(go);
    Timer::DelayCallBack(time, TimerCallBack::Bind(&s_parked, [ref](const ObjectArray&) {
                             // The Ref does not keep the object alive, so one destroyed during the
                             // wait is skipped. Passing true selects the bool overload; a float
                             // here would start another timer.
                             if (engine::GameObject* live = ref.get()) DestroyObjectByPool(live, true);
                         }));
}

void UIObjectPool::DestroyObject(engine::GameObject* go) {
    if (!go) return;
    const std::string name = PoolName(go->name());
    auto& parked = s_parked[name];
    // Taken out of the list before it is destroyed, in case it is parked; the name was read
    // earlier because go is invalid afterwards.
    parked.erase(std::remove(parked.begin(), parked.end(), engine::Ref<engine::GameObject>(go)), parked.end());
    ResourceManager::DestoryAssetsCounter(name, 1);
    engine::GameObject::DestroyImmediate(go);
}

size_t UIObjectPool::ParkedCount(const std::string& name) {
    // find, unlike operator[], adds no empty list for an unknown name.
    auto it = s_parked.find(name);
    if (it == s_parked.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](const auto& r) { return bool(r); }));
}

void UIObjectPool::ResetForTests() { s_parked.clear(); }
