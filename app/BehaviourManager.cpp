/*
 * Keeps one sorted list of components and walks it in four frame phases. Add and Remove both call
 * Init first, so the first component to register hooks the walks into BehaviourRuntime without a
 * separate start-up call.
 */
#include "app/BehaviourManager.h"

#include <algorithm>

#include "app/BehaviourExtend.h"
#include "app/BehaviourRuntime.h"

void BehaviourManager::Init() {
    if (isInit) return;
    isInit = true;
    BehaviourRuntime* runtime = BehaviourRuntime::Instance();
    runtime->OnUpdate.Add(&BehaviourManager::OnUpdate);
    runtime->OnFixedUpdate.Add(&BehaviourManager::OnFixedUpdate);
    runtime->OnLateUpdate.Add(&BehaviourManager::OnLateUpdate);
    runtime->OnGUIUpdate.Add(&BehaviourManager::OnGUIUpdate);
}

void BehaviourManager::Add(BehaviourExtend* behaviour) {
    Init();
    if (!behaviour || std::find(mlist.begin(), mlist.end(), behaviour) != mlist.end()) return;
    mlist.push_back(behaviour);
    // Stable, so equal levels keep their order: a, b, c with levels 1, 0, 1 run as b, a, c. Each
    // Add compares current levels, so a level changed later counts from the next Add.
    std::stable_sort(mlist.begin(), mlist.end(),
                     [](const BehaviourExtend* a, const BehaviourExtend* b) { return Compare(a, b) < 0; });
}

void BehaviourManager::Remove(BehaviourExtend* behaviour) {
    Init();
    auto it = std::find(mlist.begin(), mlist.end(), behaviour);
    if (it != mlist.end()) mlist.erase(it);
}

int BehaviourManager::Compare(const BehaviourExtend* a, const BehaviourExtend* b) {
    if (a->callLevel > b->callLevel) return 1;
    if (a->callLevel < b->callLevel) return -1;
    return 0;
}

void BehaviourManager::OnUpdate() {
    // A position stays usable when a component's hook registers another one and the vector
    // reallocates; an iterator would not.
    for (size_t i = 0; i < mlist.size(); ++i) mlist[i]->OnUpdate();
}

void BehaviourManager::OnFixedUpdate() {
    for (size_t i = 0; i < mlist.size(); ++i) mlist[i]->OnFixedUpdate();
}

void BehaviourManager::OnLateUpdate() {
    for (size_t i = 0; i < mlist.size(); ++i) mlist[i]->OnLateUpdate();
}

void BehaviourManager::OnGUIUpdate() {
    for (size_t i = 0; i < mlist.size(); ++i) mlist[i]->OnGUIUpdate();
}

void BehaviourManager::ResetForTests() {
    mlist.clear();
    isInit = false;
}
