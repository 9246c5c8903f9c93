/*
 * Names a module after its runtime class and runs the matching hook when its enable flag flips.
 */
#include "app/AppModuleBase.h"

#include <typeinfo>

#include "app/ClassName.h"
#include "engine/Log.h"

std::string AppModuleBase::GetModuleName() { return ClassNameOf(typeid(*this)); }

void AppModuleBase::SetEnable(bool value) {
    if (value == enable) return;
    if (value) {
        engine::Debug::Log(ClassNameOf(typeid(*this)) + " Run OnEnable");
        OnEnable();
    } else {
        engine::Debug::Log(ClassNameOf(typeid(*this)) + " Run OnDisable");
        OnDisable();
    }
    // Stored after the hook, so Enable() still returns the old value inside it and after a throw.
    enable = value;
}
