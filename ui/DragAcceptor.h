/*
 * Turns the engine's begin, move and end drag events into delegate calls, so other code can follow
 * a drag without deriving a class. The event passes by reference, so a listener's changes reach
 * the caller's event object.
 */
#pragma once
// Hands the drags on its object to three callbacks. Main thread only.

#include "engine/Delegate.h"
#include "engine/ui/PointerEvents.h"

using InputUIEventDragCallBack = engine::Delegate<void(engine::PointerEventData& e)>;

class DragAcceptor : public engine::Behaviour,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
public:
    InputUIEventDragCallBack m_OnBeginDrag;
    InputUIEventDragCallBack m_OnDrag;
    InputUIEventDragCallBack m_OnEndDrag;

    void OnBeginDrag(engine::PointerEventData& e) override { m_OnBeginDrag.Invoke(e); }
    void OnDrag(engine::PointerEventData& e) override { m_OnDrag.Invoke(e); }
    void OnEndDrag(engine::PointerEventData& e) override { m_OnEndDrag.Invoke(e); }
};
