#pragma once
// An application module with a full set of life-cycle hooks, all empty by
// default. Nothing drives the hooks but the module's owner; switching Enable
// runs OnEnable or OnDisable. Main thread only.

#include <string>

class AppModuleBase {
public:
    virtual ~AppModuleBase() = default;

    bool Enable() const { return enable; }
    // A change logs "<class name> Run OnEnable" (or " Run OnDisable") and runs
    // the hook; setting the current value does nothing.
    void SetEnable(bool value);

    // The module's class name.
    virtual std::string GetModuleName();
    virtual std::string GetModuleVersion() { return std::string(); }
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnGUIUpdate() {}
    virtual void OnDisable() {}
    virtual void OnApplicationQuit() {}
    virtual void OnDrawGizmosUpdate() {}
    virtual void OnReleaseCache() {}
    virtual void OnApplicationPause(bool /*pauseStatus*/) {}
    virtual void OnApplicationFocus(bool /*focusStatus*/) {}
    virtual void OnDestroy() {}

protected:
    AppModuleBase() = default;

    bool enable = true;
};
