#pragma once
// Registration records of the input bus: one per listener a UI element
// registers, kept by the element until its window closes. Records are taken
// from heap pools and go back there on RemoveListener. Main thread only.

#include <memory>
#include <string>

#include "app/HeapObjectPool.h"
#include "ui/InputManager.h"

class InputEventRegisterInfo : public IHeapObjectInterface,
                               public std::enable_shared_from_this<InputEventRegisterInfo> {
public:
    std::string eventKey;

    void OnInit() override {}
    void OnPop() override {}
    void OnPush() override {}
    virtual void AddListener() {}
    virtual void RemoveListener() {}
};

// A record of a typed handler on the bus under eventKey.
template <class T>
class InputEventRegisterInfoT : public InputEventRegisterInfo {
public:
    InputEventHandle<T> callBack;

    void AddListener() override { InputManager::AddListener<T>(eventKey, callBack); }
    void RemoveListener() override {
        InputManager::RemoveListener<T>(eventKey, callBack);
        callBack.Clear();
        ReturnToPool();
    }

protected:
    // Parks the record in the pool of its own class.
    virtual void ReturnToPool() {
        HeapObjectPool<InputEventRegisterInfoT<T>>::PutObject(
            std::static_pointer_cast<InputEventRegisterInfoT<T>>(shared_from_this()));
    }
};
