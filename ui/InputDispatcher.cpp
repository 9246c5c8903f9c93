/*
 * Passes events to the all-event listeners under a guard and holds the table of makers by type.
 */
#include "ui/InputDispatcher.h"

#include "engine/TypeRegistry.h"

void IInputDispatcher::AllEventDispatch(const std::string& eventName, IInputEventBase& e) {
    if (m_OnAllEventDispatch.IsEmpty()) return;
    engine::GuardedCall([&] { m_OnAllEventDispatch.Invoke(eventName, e); },
                        "AllEventDispatch name: " + eventName + " key: " + e.EventKey() + " Exception:");
}

std::map<std::type_index, IInputDispatcher::Maker>& IInputDispatcher::Makers() {
    // Built on the first call, so code running during static initialisation can already use it.
    static std::map<std::type_index, Maker> makers;
    return makers;
}

MUSEUM_REGISTER_TYPE(IInputDispatcher, void);
