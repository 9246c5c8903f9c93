#pragma once
// Parts of a window that are initialised with it and disposed with it: UI
// elements and list views. Main thread only.

#include <string>

class UILifeCycleInterface {
public:
    virtual ~UILifeCycleInterface() = default;
    virtual void Init(const std::string& UIEventKey, int id) = 0;
    virtual void Dispose() = 0;
};
