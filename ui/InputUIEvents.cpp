/*
 * Builds the text key that joins a dispatched UI event to its handlers, and registers the event
 * types, their fields and the enum names with the type registry. The two are linked: the key's
 * last part is the registered enum name, so keys depend on the table below. An event's own key
 * comes from its members through the same static function that the per-type overloads call, which
 * keeps both alike.
 */
#include "ui/InputUIEvents.h"

#include "engine/TypeRegistry.h"
#include "ui/InputDispatcher.h"

InputUIEventBase::InputUIEventBase(std::string UIName, std::string ComponentName, InputUIEventType type,
                                   std::string parm)
    : m_name(std::move(UIName)), m_compName(std::move(ComponentName)), m_type(type), m_pram(std::move(parm)) {}

std::string InputUIEventBase::GetEventKey() { return GetEventKey(m_name, m_compName, m_type, m_pram); }

std::string InputUIEventBase::GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                          InputUIEventType type, const std::string& parm) {
    // Shop, Buy, Click and parm 3 give Shop.Buy.3.Click. With an empty parm both dots stay, giving
    // Shop.Buy..Click.
    return UIName + "." + ComponentName + "." + parm + "." + engine::TypeRegistry::EnumName(type);
}

// Each number must equal the enum's value in ui/InputUIEventType.h; renaming an entry changes the
// keys of that type.
MUSEUM_REGISTER_ENUM(InputUIEventType, {{"Click", 0},
                                        {"Scroll", 1},
                                        {"PressDown", 2},
                                        {"PressUp", 3},
                                        {"LongPress", 4},
                                        {"BeginDrag", 5},
                                        {"Drag", 6},
                                        {"EndDrag", 7}});

MUSEUM_REGISTER_TYPE(InputUIEventBase, IInputEventBase);
MUSEUM_REGISTER_FIELDS(InputUIEventBase, m_name, m_compName, m_type, m_pram);
MUSEUM_REGISTER_TYPE(InputUIDragEventBase, InputUIEventBase);
MUSEUM_REGISTER_FIELDS(InputUIDragEventBase, m_dragPosition, m_delta);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnClickEvent, InputUIEventBase);
MUSEUM_REGISTER_INPUT_EVENT(InputUILongPressEvent, InputUIEventBase);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnBeginDragEvent, InputUIDragEventBase);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnDragEvent, InputUIDragEventBase);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnEndDragEvent, InputUIDragEventBase);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnMouseEvent, InputUIEventBase);
MUSEUM_REGISTER_FIELDS(InputUIOnMouseEvent, m_isDown);
MUSEUM_REGISTER_INPUT_EVENT(InputUIOnScrollEvent, InputUIEventBase);
MUSEUM_REGISTER_FIELDS(InputUIOnScrollEvent, m_pos);
