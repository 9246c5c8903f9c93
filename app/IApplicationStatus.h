#pragma once
// Base of every status (game screen). Created by class name through the type
// registry and cached by the status machine. Main thread only.
//
// (Shell: the window list operations are completed with the status machine.)

#include <vector>

class UIWindowBase;

class IApplicationStatus {
public:
    virtual ~IApplicationStatus() = default;

    std::vector<UIWindowBase*> m_uiList;

    virtual void OnCreate() {}
    virtual void EnterStatusTestData() {}
    virtual void OnEnterStatus() {}
    virtual void OnExitStatus() {}
    virtual void OnUpdate() {}
    virtual void OnGUI() {}
};
