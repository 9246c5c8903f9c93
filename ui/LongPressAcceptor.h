#pragma once
// Turns a press on its object into long-press reports: PressDown at once,
// LongPress once the press has lasted more than LongPressTime seconds, and on
// release PressUp, then Click unless the long press fired. Main thread only.

#include "engine/Delegate.h"
#include "engine/ui/PointerEvents.h"
#include "ui/InputUIEventType.h"

using InputUIEventLongPressCallBack = engine::Delegate<void(InputUIEventType type)>;

class LongPressAcceptor : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    float LongPressTime = 1;
    float m_Timer = 0;
    bool isPress = false;
    bool isDispatch = false;
    bool isLongPress = false;
    InputUIEventLongPressCallBack OnLongPress;

    void ResetAcceptor();
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void Update() override;
    void OnEnable() override { ResetAcceptor(); }
    void LoadEditorValues(const nlohmann::json& values) override;
};
