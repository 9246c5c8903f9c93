/*
 * Turns each event method into a lookup by event type: Execute gathers the callbacks of the
 * matching entries, then invokes them with the one event object it was given, so a change made by
 * one callback is seen by the next.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/TypeRegistry.h"

namespace engine {

MUSEUM_REGISTER_ENUM(engine::EventTriggerType,
                     {{"PointerEnter", 0}, {"PointerExit", 1}, {"PointerDown", 2}, {"PointerUp", 3},
                      {"PointerClick", 4}, {"Drag", 5}, {"Drop", 6}, {"Scroll", 7}, {"UpdateSelected", 8},
                      {"Select", 9}, {"Deselect", 10}, {"Move", 11}, {"InitializePotentialDrag", 12},
                      {"BeginDrag", 13}, {"EndDrag", 14}, {"Submit", 15}, {"Cancel", 16}});
MUSEUM_REGISTER_TYPE(engine::EventTrigger, engine::UIBehaviour);

void EventTrigger::Execute(EventTriggerType id, PointerEventData& e) {
    // Holds copies rather than pointers into triggers, because a callback that adds an entry could
    // reallocate that vector during the loop.
    std::vector<TriggerEvent> matching;
    for (const Entry& entry : triggers)
        if (entry.eventID == id) matching.push_back(entry.callback);
    for (const TriggerEvent& callback : matching) callback.Invoke(e);
}

void EventTrigger::OnSelect() {
    PointerEventData blank;
    Execute(EventTriggerType::Select, blank);
}

void EventTrigger::OnDeselect() {
    PointerEventData blank;
    Execute(EventTriggerType::Deselect, blank);
}

}  // namespace engine
