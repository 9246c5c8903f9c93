#pragma once
// Base of components on pooled scene objects. The scene-object pool calls the
// hooks when it hands an object out (OnFetch), parks it (OnRecycle) and before
// it destroys it (OnObjectDestroy); OnCreate is left to the derived class's
// owner, the pool never calls it. Every hook does nothing by default.
// Main thread only.

#include "engine/Object.h"

class PoolObject : public engine::Behaviour {
public:
    // A flag a derived component may set; the pool does not read it.
    bool SetActive = false;

    virtual void OnCreate() {}
    virtual void OnFetch() {}
    virtual void OnRecycle() {}
    virtual void OnObjectDestroy() {}
};
