/*
 * Times a press: OnPointerDown starts it, Update adds up frame time until the limit, and
 * OnPointerUp reports the end and clears the state. isDispatch stops a second long press report
 * within one press. isLongPress records that a listener got the report and so holds back the
 * Click.
 */
#include "ui/LongPressAcceptor.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Time.h"
#include "engine/TypeRegistry.h"

void LongPressAcceptor::ResetAcceptor() {
    isPress = false;
    isDispatch = false;
    isLongPress = false;
    m_Timer = 0;
}

void LongPressAcceptor::OnPointerDown(engine::PointerEventData&) {
    isPress = true;
    OnLongPress.Invoke(InputUIEventType::PressDown);
}

void LongPressAcceptor::Update() {
    if (!isPress || isDispatch) return;
    m_Timer += engine::Time::deltaTime;
    // With a limit of 1 and frames of 0.4 s the timer reads 0.4, 0.8, 1.2, so the report comes on
    // the third frame.
    if (m_Timer > LongPressTime) {
        // Set even with no listener; isLongPress then stays false, and the release counts as a
        // Click.
        isDispatch = true;
        if (!OnLongPress.IsEmpty()) {
            isLongPress = true;
            OnLongPress.Invoke(InputUIEventType::LongPress);
        }
    }
}

void LongPressAcceptor::OnPointerUp(engine::PointerEventData&) {
    if (!OnLongPress.IsEmpty()) {
        OnLongPress.Invoke(InputUIEventType::PressUp);
        if (!isLongPress) OnLongPress.Invoke(InputUIEventType::Click);
    }
    // Must follow the reports, since isLongPress decides on Click.
    ResetAcceptor();
}

void LongPressAcceptor::LoadEditorValues(const nlohmann::json& values) {
    // The range is checked as a double so that narrowing to float cannot overflow; a rejected
    // value leaves the old one.
    if (values.is_object() && values.contains("LongPressTime") && values["LongPressTime"].is_number() &&
        std::abs(values["LongPressTime"].get<double>()) <= std::numeric_limits<float>::max())
        LongPressTime = values["LongPressTime"].get<float>();
}

MUSEUM_REGISTER_TYPE(LongPressAcceptor, engine::Behaviour);
