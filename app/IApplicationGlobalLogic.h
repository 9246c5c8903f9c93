#pragma once
// Base of the global-logic objects that GlobalLogicManager creates by class
// name (register each with MUSEUM_REGISTER_TYPE(Class, IApplicationGlobalLogic)).
// Main thread only.

class IApplicationGlobalLogic {
public:
    virtual ~IApplicationGlobalLogic() = default;

    // Once, right after creation.
    virtual void Init() {}
    // Every frame.
    virtual void Update() {}

protected:
    IApplicationGlobalLogic() = default;  // abstract: never created as itself
};
