#pragma once
// Calls the per-frame operations of every registered BehaviourExtend, in
// callLevel order, from the runtime behaviour's callbacks. Nothing is
// guarded: an exception skips the remaining components for that walk. Main
// thread only.

#include <vector>

class BehaviourExtend;

class BehaviourManager {
public:
    // Once: subscribes the four walks to BehaviourRuntime::Instance().
    static void Init();
    // Lists the component once, then sorts the list by callLevel.
    static void Add(BehaviourExtend* behaviour);
    static void Remove(BehaviourExtend* behaviour);
    // 1, 0 or -1 as a's callLevel is greater than, equal to or less than b's.
    static int Compare(const BehaviourExtend* a, const BehaviourExtend* b);

    // Each walks the list by position, re-reading its length before every step.
    static void OnUpdate();
    static void OnFixedUpdate();
    static void OnLateUpdate();
    static void OnGUIUpdate();

    // Empties the list and allows Init again (tests only).
    static void ResetForTests();

    // Kept sorted by callLevel; a listed component is live (it unlists itself
    // when destroyed).
    static inline std::vector<BehaviourExtend*> mlist;
    static inline bool isInit = false;
};
