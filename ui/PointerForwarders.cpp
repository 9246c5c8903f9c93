/*
 * Registers handlers for pointer events on an object and forwards those events through
 * InputUIEventProxy. Registration and dispatch both pass the object's name as UIName and as
 * component, with no parm, so the keys agree, for instance Map.Map..Drag. The name therefore must
 * not change after InitEvent. The records are kept until InitEvent runs again or they are dropped,
 * and DragUIInput also drops them when the window is destroyed.
 */
#include "ui/PointerForwarders.h"

#include "engine/TypeRegistry.h"
#include "ui/InputUIEventProxy.h"

namespace {
// The handler does nothing; tag is a different number for each of the five registrations that
// share one owner.
template <class T>
InputEventHandle<T> Ignore(const void* owner, long tag) {
    return InputEventHandle<T>::Bind(owner, [](T&) {}, tag);
}
}  // namespace

void DragUIInput::InitEvent(const std::string& UIEventKey) {
    // Ends the previous registrations first, so calling InitEvent twice does not leave the old
    // records on the bus.
    Forget();
    m_UIEventKey = UIEventKey;
    const std::string& n = gameObject()->name();
    m_begionDrag = InputUIEventProxy::GetOnBeginDragListener(n, n, Ignore<InputUIOnBeginDragEvent>(this, 1));
    m_onDrag = InputUIEventProxy::GetOnDragListener(n, n, Ignore<InputUIOnDragEvent>(this, 2));
    m_endDrag = InputUIEventProxy::GetOnEndDragListener(n, n, Ignore<InputUIOnEndDragEvent>(this, 3));
    inputUIOnMouseEventDown = InputUIEventProxy::GetOnMouseListener(n, n, true, Ignore<InputUIOnMouseEvent>(this, 4));
    inputUIOnMouseEventUp = InputUIEventProxy::GetOnMouseListener(n, n, false, Ignore<InputUIOnMouseEvent>(this, 5));
}

void DragUIInput::Forget() {
    for (auto* r : {&m_begionDrag, &m_onDrag, &m_endDrag, &inputUIOnMouseEventDown, &inputUIOnMouseEventUp})
        if (*r) {
            // The member is nulled before RemoveListener runs, so a nested call finds nothing to
            // remove twice, while the local pointer keeps the record alive.
            auto record = std::move(*r);
            *r = nullptr;
            record->RemoveListener();
        }
}

void DragUIInput::OnBeginDrag(engine::PointerEventData& e) {
    InputUIEventProxy::DispatchBeginDragEvent(gameObject()->name(), gameObject()->name(), "", e);
}
void DragUIInput::OnDrag(engine::PointerEventData& e) {
    InputUIEventProxy::DispatchDragEvent(gameObject()->name(), gameObject()->name(), "", e);
}
void DragUIInput::OnEndDrag(engine::PointerEventData& e) {
    InputUIEventProxy::DispatchEndDragEvent(gameObject()->name(), gameObject()->name(), "", e);
}
void DragUIInput::OnPointerDown(engine::PointerEventData&) {
    InputUIEventProxy::DispatchMouseEvent(gameObject()->name(), gameObject()->name(), true, "");
}
void DragUIInput::OnPointerUp(engine::PointerEventData&) {
    InputUIEventProxy::DispatchMouseEvent(gameObject()->name(), gameObject()->name(), false, "");
}
void DragUIInput::OnUIDestroy() {
    // Comes off the bus before the base class tears the window down.
    Forget();
    UIWindowBase::OnUIDestroy();
}

void MouseDownUp::InitEvent(const std::string& UIEventKey) {
    DisposeEvent();
    m_UIEventKey = UIEventKey;
    const std::string& n = gameObject()->name();
    // Down and up have separate keys, so each virtual handler gets only its own end of a press.
    inputUIOnMouseEventDown = InputUIEventProxy::GetOnMouseListener(
        n, n, true, InputEventHandle<InputUIOnMouseEvent>::Bind(this, &MouseDownUp::OnMouseDownEvent));
    inputUIOnMouseEventUp = InputUIEventProxy::GetOnMouseListener(
        n, n, false, InputEventHandle<InputUIOnMouseEvent>::Bind(this, &MouseDownUp::OnMouseUpEvent));
}

// Can be called repeatedly: a dropped record is null and is passed over.
void MouseDownUp::DisposeEvent() {
    for (auto* r : {&inputUIOnMouseEventDown, &inputUIOnMouseEventUp})
        if (*r) {
            auto record = std::move(*r);
            *r = nullptr;
            record->RemoveListener();
        }
}

void MouseDownUp::OnPointerDown(engine::PointerEventData&) {
    InputUIEventProxy::DispatchMouseEvent(gameObject()->name(), gameObject()->name(), true, "");
}
void MouseDownUp::OnPointerUp(engine::PointerEventData&) {
    InputUIEventProxy::DispatchMouseEvent(gameObject()->name(), gameObject()->name(), false, "");
}

MUSEUM_REGISTER_TYPE(DragUIInput, UIWindowBase);
MUSEUM_REGISTER_TYPE(MouseDownUp, engine::Behaviour);
