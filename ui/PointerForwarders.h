#pragma once
// Components that forward the engine's pointer events on their object to the
// input bus, under the owning window's key and the object's name (no
// parameter): DragUIInput (a window: drags and presses) and MouseDownUp
// (presses). Their own handlers do nothing; subclasses override them.
// Main thread only.

#include <memory>
#include <string>

#include "engine/ui/PointerEvents.h"
#include "ui/InputEventRegisterInfo.h"
#include "ui/UIWindowBase.h"

class DragUIInput : public UIWindowBase,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
public:
    std::string m_UIEventKey;
    std::shared_ptr<InputEventRegisterInfo> m_begionDrag, m_onDrag, m_endDrag, inputUIOnMouseEventDown,
        inputUIOnMouseEventUp;

    void InitEvent(const std::string& UIEventKey);
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnUIDestroy() override;

private:
    void Forget();
};

class MouseDownUp : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    std::string m_UIEventKey;
    std::shared_ptr<InputEventRegisterInfo> inputUIOnMouseEventDown, inputUIOnMouseEventUp;

    virtual void InitEvent(const std::string& UIEventKey);
    virtual void OnMouseDownEvent(InputUIOnMouseEvent& e) { (void)e; }
    virtual void OnMouseUpEvent(InputUIOnMouseEvent& e) { (void)e; }
    void DisposeEvent();
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};
