/*
 * Defines a class for each kind of event, holding the texts that form its key and any data of that
 * kind. There are two ways to a key: a static GetEventKey works from plain texts, before an event
 * exists, and the virtual one works from an event's members. Both end in the base's four-argument
 * function and must agree, or a dispatched event would miss its handlers. The classes therefore
 * set m_type in their constructors, and the long press event, whose m_type varies, overrides the
 * virtual as well.
 */
#pragma once
// The UI input events: clicks, long presses, drags, pointer presses and
// scrolls. Their key is UIName "." component name "." parm "." type name,
// an absent part counting as empty text. Main thread only.

#include <string>

#include "engine/Math.h"
#include "ui/IInputEventBase.h"
#include "ui/InputUIEventType.h"

class InputUIEventBase : public IInputEventBase {
public:
    std::string m_name;      // the registering element's UIEventKey
    std::string m_compName;  // the widget's name
    // Supplies the last part of the key, so changing it on an event changes the key too; the long
    // press event is the exception.
    InputUIEventType m_type = InputUIEventType::Click;
    std::string m_pram;      // the registration's parameter

    InputUIEventBase() = default;
    InputUIEventBase(std::string UIName, std::string ComponentName, InputUIEventType type, std::string parm = {});

    // Reads the members at the time of the call, so the texts and m_type must be set first.
    std::string GetEventKey() override;
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   InputUIEventType type, const std::string& parm = {});
};

class InputUIOnClickEvent : public InputUIEventBase {
public:
    InputUIOnClickEvent() { m_type = InputUIEventType::Click; }
    InputUIOnClickEvent(std::string UIName, std::string ComponentName, std::string parm = {})
        : InputUIEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::Click, std::move(parm)) {}
    using InputUIEventBase::GetEventKey;
    // The using declaration brings the base overloads back into view, since a GetEventKey declared
    // here hides them. A call with two texts still picks this one, because the base form needs a
    // type.
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::Click, parm);
    }
};

// Down, up, long press and click of one acceptor share the LongPress key;
// handlers tell them apart by m_type.
class InputUILongPressEvent : public InputUIEventBase {
public:
    InputUILongPressEvent() { m_type = InputUIEventType::LongPress; }
    InputUILongPressEvent(std::string UIName, std::string ComponentName, std::string parm = {})
        : InputUIEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::LongPress, std::move(parm)) {}
    // Fixes the type at LongPress instead of reading m_type: an event with m_type PressDown for
    // Shop, Buy and 3 still gives Shop.Buy.3.LongPress. With the base version that report would go
    // out under Shop.Buy.3.PressDown and miss the handler.
    std::string GetEventKey() override { return GetEventKey(m_name, m_compName, m_pram); }
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::LongPress, parm);
    }
};

// The drag events carry the pointer's screen position and its movement since
// the last event.
class InputUIDragEventBase : public InputUIEventBase {
public:
    // The inherited constructors do not set this or m_delta, so whoever builds the event assigns
    // them.
    engine::Vector2 m_dragPosition;
    engine::Vector2 m_delta;
    using InputUIEventBase::InputUIEventBase;
};

class InputUIOnBeginDragEvent : public InputUIDragEventBase {
public:
    InputUIOnBeginDragEvent() { m_type = InputUIEventType::BeginDrag; }
    InputUIOnBeginDragEvent(std::string UIName, std::string ComponentName, std::string parm = {})
        : InputUIDragEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::BeginDrag, std::move(parm)) {}
    using InputUIEventBase::GetEventKey;
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::BeginDrag, parm);
    }
};

class InputUIOnDragEvent : public InputUIDragEventBase {
public:
    InputUIOnDragEvent() { m_type = InputUIEventType::Drag; }
    // The position comes before parm, unlike in the begin and end drag events; m_delta is left for
    // the caller to set.
    InputUIOnDragEvent(std::string UIName, std::string ComponentName, engine::Vector2 dragPosition = {},
                       std::string parm = {})
        : InputUIDragEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::Drag, std::move(parm)) {
        m_dragPosition = dragPosition;
    }
    using InputUIEventBase::GetEventKey;
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::Drag, parm);
    }
};

class InputUIOnEndDragEvent : public InputUIDragEventBase {
public:
    InputUIOnEndDragEvent() { m_type = InputUIEventType::EndDrag; }
    InputUIOnEndDragEvent(std::string UIName, std::string ComponentName, std::string parm = {})
        : InputUIDragEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::EndDrag, std::move(parm)) {}
    using InputUIEventBase::GetEventKey;
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::EndDrag, parm);
    }
};

// A pointer press: PressDown while down, PressUp after.
class InputUIOnMouseEvent : public InputUIEventBase {
public:
    bool m_isDown = false;
    // PressUp agrees with the false default of m_isDown.
    InputUIOnMouseEvent() { m_type = InputUIEventType::PressUp; }
    // Sets flag and type together. The key follows m_type, so code that changes m_isDown later
    // must change m_type too.
    explicit InputUIOnMouseEvent(bool isDown) : m_isDown(isDown) {
        m_type = isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp;
    }
    using InputUIEventBase::GetEventKey;
    // isDown stands third, where the other events take parm; a string literal in that place would
    // convert to true and ask for the PressDown key.
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName, bool isDown,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName,
                                             isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp, parm);
    }
};

class InputUIOnScrollEvent : public InputUIEventBase {
public:
    engine::Vector2 m_pos;
    InputUIOnScrollEvent() { m_type = InputUIEventType::Scroll; }
    // Takes no parm, so the key has an empty third part, as in Shop.List..Scroll, unless m_pram is
    // assigned later.
    InputUIOnScrollEvent(std::string UIName, std::string ComponentName, engine::Vector2 pos)
        : InputUIEventBase(std::move(UIName), std::move(ComponentName), InputUIEventType::Scroll), m_pos(pos) {}
    using InputUIEventBase::GetEventKey;
    static std::string GetEventKey(const std::string& UIName, const std::string& ComponentName,
                                   const std::string& parm = {}) {
        return InputUIEventBase::GetEventKey(UIName, ComponentName, InputUIEventType::Scroll, parm);
    }
};
