#pragma once
// Base of components on pooled scene objects. SceneObjectManager calls the
// hooks when it hands an object out, new or reused (OnFetch; an exception is
// logged), parks it (OnRecycle) and before it destroys it (OnObjectDestroy);
// exceptions of the last two reach the pool's caller. OnCreate is left to the
// derived class's owner, the pool never calls it. Every hook does nothing by
// default. Main thread only.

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
