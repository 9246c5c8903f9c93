#pragma once
// A slider: a value between a minimum and a maximum (whole numbers when
// asked), set by pressing or dragging along its direction inside the
// rectangle of the handle's parent (else the fill's parent, else its own).
// The fill rect's anchors span the value's share; the handle's anchors sit
// at it. Main thread only.
//
// Template values: "m_minValue", "m_maxValue", "m_wholeNumbers", "m_value",
// "m_direction", "m_fillRect", "m_handleRect" (paths from this object), plus
// the selectable's.

#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    float m_minValue = 0;
    float m_maxValue = 1;
    bool m_wholeNumbers = false;
    float m_value = 0;
    SliderDirection m_direction = SliderDirection::LeftToRight;
    std::string m_fillRect;
    std::string m_handleRect;

    UIEvent<float> onValueChanged;

    float value() const { return m_value; }
    // Clamped (and rounded for whole numbers); notifies when it changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(m_minValue + (m_maxValue - m_minValue) * n); }
    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    void SetMinValue(float v) { m_minValue = v; Set(m_value, true); }
    void SetMaxValue(float v) { m_maxValue = v; Set(m_value, true); }
    bool wholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool on) { m_wholeNumbers = on; Set(m_value, true); }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void Awake() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(Vector2 screenPoint);
    Ref<RectTransform> m_fill;
    Ref<RectTransform> m_handle;
};

}  // namespace engine
