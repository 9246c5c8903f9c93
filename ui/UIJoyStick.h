#pragma once
// On-screen joysticks: the knob's anchored position p stays inside a circle
// of radius mRadius, and every frame a non-zero direction (p.x / r, 0,
// p.y / r) is reported to onJoyStick (errors of the callback are logged).
// Variants differ in how a drag moves the knob and what the end of a drag
// reports. Main thread only.

#include "engine/Delegate.h"
#include "engine/ui/PointerEvents.h"
#include "ui/UIBase.h"

using UIJoyStickHandle = engine::Delegate<void(engine::Vector3 dir)>;

// Scales pointer movement to reference units; the end of a drag reports nothing.
class UIJoyStick : public UIBase,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
public:
    float mRadius = 0;
    engine::Ref<engine::RectTransform> content;
    UIJoyStickHandle onJoyStick;
    bool canMove = true;
    float conversionX = 1, conversionY = 1;
    engine::Vector2 centerDelta;

    engine::Vector3 GetDir();
    void ReHomePos();
    void Start() override;
    void Update() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void LoadEditorValues(const nlohmann::json& values) override;

protected:
    std::string m_contentPath;
};

// Moves the knob by the raw pointer movement; the end of a drag reports zero.
class UIJoyStickBase : public UIBase,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    float mRadius = 0;
    engine::Ref<engine::RectTransform> content;
    UIJoyStickHandle onJoyStick;
    bool canMove = true;

    engine::Vector3 GetDir();
    void ReHomePos();
    virtual void MyStart();
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void Start() override { MyStart(); }
    void Update() override;
    void LoadEditorValues(const nlohmann::json& values) override;

protected:
    std::string m_contentPath;
};
