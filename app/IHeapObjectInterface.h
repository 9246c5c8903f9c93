#pragma once
// The contract of objects kept in a heap object pool.

class IHeapObjectInterface {
public:
    virtual ~IHeapObjectInterface() = default;
    virtual void OnInit() = 0;  // once, when the pool creates the object
    virtual void OnPop() = 0;   // taken out of the pool
    virtual void OnPush() = 0;  // put back into the pool
};
