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

// The base joystick with a direction indicator: the pointer moves the knob
// scaled to a 1920-wide screen, the indicator turns with it, the centre
// image shows while dragging; the end of a drag reports nothing.
class UIJoyStick_Ro : public UIJoyStickBase {
public:
    static constexpr float c_baseScreenWidth = 1920;
    float screenScale = 1;
    engine::Ref<engine::RectTransform> rotate;
    engine::Ref<engine::GameObject> center;

    void MyStart() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    std::string m_rotatePath, m_centerPath;
};

// A joystick that follows the finger: dragged past its rim, the whole stick
// moves so the knob stays under the finger; it reports every frame while
// the direction is not zero, and one zero report when released.
class UIJoyStick_BgMove : public UIBase, public engine::IDragHandler, public engine::IEndDragHandler {
public:
    static constexpr float c_baseScreenWidth = 1920;
    engine::Vector3 originalPos{-725.5f, -285.5f, 0};
    engine::Vector2 screenSize;
    float mRadius = 0;
    float screenScale = 1;
    engine::Ref<engine::RectTransform> content;
    UIJoyStickHandle onJoyStick;

    UIJoyStick_BgMove();
    engine::Vector3 GetDir();
    void Start() override;
    void Update() override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    std::string m_contentPath;
};

// A joystick shown where the finger goes down and hidden when it lifts.
class UIJoyStick_hide : public UIJoyStick, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::RectTransform> bg;
    engine::Ref<engine::GameObject> rocker;
    engine::Ref<engine::RectTransform> rockerRectTran;
    engine::Vector2 referenceResolution{1080, 1920};

    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    engine::Vector3 ScreenPosToUIPos(engine::Vector2 screenPos) const;
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    std::string m_bgPath, m_rockerPath;
};
